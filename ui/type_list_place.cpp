/*
 * Picks the type list file's path, taking a test override first and otherwise deriving it from the
 * program folder and the per-user config folder. Before use, the containing folder is created only
 * when it is the per-user one.
 */
#include "ui/type_list_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "folders/program_places.h"
#include "folders/type_list_file.h"

namespace orvela {

namespace {

std::optional<std::string> pathForTest;

}  // namespace

// The choice itself is Qt-free, so that orvela-convert finds the same file.
std::string TypeListFilePath() {
  if (pathForTest) return *pathForTest;
  return TypeListPathFor(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                         UserConfigFolder());
}

void PrepareTypeListFolder() {
  if (pathForTest) return;
  const std::string path = TypeListFilePath();
  // Everything before the last '/', so "/a/b/types" gives "/a/b".
  const std::string folder = path.substr(0, path.rfind('/'));
  // A folder beside the program is never created here.
  if (folder == UserConfigFolder()) QDir().mkpath(QFile::decodeName(folder.c_str()));
}

void SetTypeListFileForTest(std::optional<std::string> path) {
  pathForTest = std::move(path);
}

}  // namespace orvela
