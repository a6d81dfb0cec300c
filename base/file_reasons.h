// Reasons shared by reading a listed file and rewriting it, shown to the user as they are.
#pragma once

#include <stdexcept>

namespace orvela {

// The file at the name is no longer the one found there: it was swapped, or changed, meanwhile.
inline constexpr const char* kReplacedOrChanged = "文件在转换期间被替换或修改";

// Thrown when the file is no longer the one that was read: its name now leads elsewhere, or
// its size, modification time or change time moved, or another run is rewriting it. Nothing
// has been written anywhere.
class ReplacedOrChanged : public std::runtime_error {
 public:
  ReplacedOrChanged() : std::runtime_error(kReplacedOrChanged) {}
};

// After a link's path: another user's link in a shared sticky folder, which is not followed.
inline constexpr const char* kLinkNotFollowed = " 是其他用户在共享文件夹中建立的符号链接，未跟随";

}  // namespace orvela
