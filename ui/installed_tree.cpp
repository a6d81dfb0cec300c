/*
 * Finds the installed data folder from the executable's folder and returns it as a QString, or
 * nullopt when none is found.
 */
#include "ui/installed_tree.h"

#include <QCoreApplication>
#include <QFile>

#include "folders/program_places.h"

namespace orvela {

std::optional<QString> InstalledDataFolder() {
  const std::optional<std::string> folder = InstalledDataFolderOf(
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
  if (!folder) return std::nullopt;
  return QFile::decodeName(folder->c_str());
}

}  // namespace orvela
