/*
 * Builds the user-facing Error texts, appending strerror's text for an errno value or the caller's
 * own reason.
 */
#include "base/error.h"

#include <cstring>

namespace orvela {

Error CannotCreateFile(const std::string& path, int error) {
  return Error("Cannot create file " + path + ": " + std::strerror(error));
}
Error CannotCreateFile(const std::string& path, const std::string& reason) {
  return Error("Cannot create file " + path + ": " + reason);
}
Error CannotOpenFile(const std::string& path, int error) {
  return Error("Cannot open file " + path + ": " + std::strerror(error));
}
Error ListIndexOutOfBounds(long index) {
  return Error("List index out of bounds (" + std::to_string(index) + ")");
}
Error UnableToInsertLine() {
  return Error("Unable to insert a line");
}

std::string WithFullStop(std::string message) {
  // The byte is compared unsigned, so a message ending in a non-ASCII UTF-8 character still gets a
  // full stop, while "Done." gets none.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace orvela
