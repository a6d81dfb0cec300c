// Whether the tests run under AddressSanitizer: its shadow memory counts in a process's peak
// and in its address space, so tests that measure or limit memory cannot judge there.
#pragma once

namespace testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

inline constexpr const char* kMemoryUnderSanitizer =
    "AddressSanitizer's shadow memory counts in the process's memory";

}  // namespace testing
