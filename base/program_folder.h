// The folder the running program was started from, for the files installed beside it.
#pragma once

#include <string>

namespace orvela {

// The folder of the running executable, links resolved, without a final "/". Throws Error
// when the system does not tell.
std::string ProgramFolder();

}  // namespace orvela
