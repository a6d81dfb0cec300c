/*
 * Keeps the window's extra settings in an INI file through QSettings, opening a fresh QSettings
 * for every load and save. Each enum value maps to a group/key string. Boolean options carry their
 * own default for when nothing is stored. The two paths are stored as raw bytes. A test hook
 * redirects every later call to another file.
 */
#include "ui/saved_options.h"

#include <QSettings>
#include <QStandardPaths>

namespace orvela {

namespace {
// While set, Settings() opens this file instead of the per-user configuration folder.
std::optional<QString> fileForTest;

struct Key {
  const char* name;
  bool byDefault;
};

// Pairs each option with its INI key and the value LoadOption returns before it was ever saved;
// for example, kCheckEncoding reads true until cleared.
Key KeyOf(SavedOption option) {
  switch (option) {
    case SavedOption::kByCharacter:
      return {"conversion/byCharacter", false};
    case SavedOption::kCheckEncoding:
      return {"conversion/checkEncoding", true};
    case SavedOption::kKeepTime:
      return {"conversion/keepTime", false};
  }
  // Reached only for a value outside the enum, giving an empty key with default false.
  return {"", false};
}

// The path is worked out on each call, so a test file set later takes effect at once.
QSettings Settings() {
  return QSettings(
      fileForTest.value_or(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                           QStringLiteral("/orvela.conf")),
      QSettings::IniFormat);
}
}  // namespace

bool LoadOption(SavedOption option) {
  const Key key = KeyOf(option);
  return Settings().value(key.name, key.byDefault).toBool();
}

void SaveOption(SavedOption option, bool on) {
  Settings().setValue(KeyOf(option).name, on);
}

namespace {
const char* KeyOf(SavedChoice choice) {
  switch (choice) {
    case SavedChoice::kAnySource:
      return "anyEncoding/source";
    case SavedChoice::kAnyTarget:
      return "anyEncoding/target";
    case SavedChoice::kAnyChinese:
      return "anyEncoding/chinese";
    case SavedChoice::kToTraditional:
      return "conversion/toTraditional";
    case SavedChoice::kToSimplified:
      return "conversion/toSimplified";
  }
  return "";
}
}  // namespace

QString LoadChoice(SavedChoice choice) {
  // No default is passed, so an unset key reads as an empty QString.
  return Settings().value(KeyOf(choice)).toString();
}

void SaveChoice(SavedChoice choice, const QString& name) {
  Settings().setValue(KeyOf(choice), name);
}

namespace {
constexpr char kOpenFolder[] = "openDialog/folder";
constexpr char kDictionaryFile[] = "conversion/dictionary";
}  // namespace

std::string LoadOpenFolder() {
  // Kept as a byte array rather than QString so the bytes come back unchanged; unset reads back as
  // empty.
  return Settings().value(kOpenFolder).toByteArray().toStdString();
}

void SaveOpenFolder(const std::string& folder) {
  Settings().setValue(kOpenFolder, QByteArray::fromStdString(folder));
}

std::string LoadDictionaryFile() {
  return Settings().value(kDictionaryFile).toByteArray().toStdString();
}

void SaveDictionaryFile(const std::string& path) {
  Settings().setValue(kDictionaryFile, QByteArray::fromStdString(path));
}

void SetSavedOptionsFileForTest(std::optional<QString> path) {
  fileForTest = std::move(path);
}

}  // namespace orvela
