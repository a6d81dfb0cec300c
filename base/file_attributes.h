// The extended attributes of a file (user., trusted. and security. ones, and its POSIX ACLs)
// carried over to the new file that replaces it, so that a rewrite neither drops them nor
// widens who may read it.
#pragma once

#include <optional>
#include <string>

namespace orvela {

// Gives `to` every extended attribute `from` has that can be read, and takes from `to` those
// `from` lacks (an ACL it inherited from its folder, say), but the security. labels the system
// sets. Returns the reason the old file must stay when an attribute cannot be carried over
// (a file system without them, no permission), or nullopt.
std::optional<std::string> CarryAttributes(int from, int to);

}  // namespace orvela
