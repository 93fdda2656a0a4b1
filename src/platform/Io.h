// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two loops around system calls that every reader needs, written once: a call that a signal
// interrupted is made again, and a read goes on until it has what was asked or the file ends.

#include <sys/types.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace kavio::platform {

// Calls AFunction again while it fails (a negative answer) with EINTR; answers its last answer,
// with errno as that call left it.
template <typename TFunction>
auto RetryOnInterrupt(TFunction&& AFunction) -> decltype(AFunction()) {
  decltype(AFunction()) result;
  do {
    result = AFunction();
  } while (result < 0 && errno == EINTR);
  return result;
}

// Reads up to ACount bytes from the descriptor's position into ABuffer, read after read, until
// they are all there or the file ends. Answers the bytes read (fewer than ACount only at the end
// of the file), or -1 with errno when a read fails.
ssize_t ReadAll(int AFd, void* ABuffer, size_t ACount);
// The same from the offset AOffset (pread); the descriptor's position stays.
ssize_t ReadAllAt(int AFd, int64_t AOffset, void* ABuffer, size_t ACount);

}  // namespace kavio::platform
