// Options added beside the window's own, kept between starts in the per-user
// configuration folder.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace orvela {

enum class SavedOption {
  kByCharacter,    // "逐字转换（不按词语）", off unless set
  kCheckEncoding,  // "转换前检查文件编码（推荐）", on unless cleared
  kKeepTime,       // "转换后保留修改时间", off unless set
};

bool LoadOption(SavedOption option);
void SaveOption(SavedOption option, bool on);

// A box by its item's name. The UTF-8 page's own conversion: an encoding's declared name (or
// "auto" for detection), a simplified/traditional step's configuration (or "none"); the
// options page: the configuration chosen for each direction.
enum class SavedChoice { kAnySource, kAnyTarget, kAnyChinese, kToTraditional, kToSimplified };

// Empty until the box was changed once.
QString LoadChoice(SavedChoice choice);
void SaveChoice(SavedChoice choice, const QString& name);

// The folder (bytes) of the last file added through the Open dialog; empty at first.
std::string LoadOpenFolder();
void SaveOpenFolder(const std::string& folder);

// The user's dictionary (a path, bytes) that runs with a simplified/traditional step use;
// empty for none.
std::string LoadDictionaryFile();
void SaveDictionaryFile(const std::string& path);

// Test hook: keep the options in this file instead.
void SetSavedOptionsFileForTest(std::optional<QString> path);

}  // namespace orvela
