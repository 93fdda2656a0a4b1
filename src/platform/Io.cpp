// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Io.h"

#include <unistd.h>

namespace kavio::platform {

namespace {

template <typename TRead>
ssize_t ReadLoop(size_t ACount, TRead ARead) {
  size_t done = 0;
  // A read of 0 bytes means end of file: the loop stops and answers the bytes read so far.
  while (done < ACount) {
    const ssize_t got = RetryOnInterrupt([&] { return ARead(done); });
    // A failure answers -1 even when some bytes were already read.
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return ssize_t(done);
}

}  // namespace

ssize_t ReadAll(int AFd, void* ABuffer, size_t ACount) {
  return ReadLoop(ACount,
                  [&](size_t ADone) { return ::read(AFd, static_cast<char*>(ABuffer) + ADone, ACount - ADone); });
}

ssize_t ReadAllAt(int AFd, int64_t AOffset, void* ABuffer, size_t ACount) {
  return ReadLoop(ACount, [&](size_t ADone) {
    // The offset moves on with done: asking 10 bytes at offset 100 after 4 arrived reads the last
    // 6 at offset 104.
    return ::pread(AFd, static_cast<char*>(ABuffer) + ADone, ACount - ADone, off_t(AOffset + int64_t(ADone)));
  });
}

}  // namespace kavio::platform
