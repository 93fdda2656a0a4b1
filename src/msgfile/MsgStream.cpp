// SPDX-License-Identifier: GPL-3.0-or-later
#include "msgfile/MsgStream.h"

#include "msgfile/MsgError.h"

#include <cstring>

namespace kavio::msgfile {

// Picks the base from AOrigin and adds AOffset. Only a result below zero raises; a position past
// the end is returned unchanged. For example, End with ASize 10 and offset -4 gives 6, offset -11
// raises, and Current at 3 with offset +20 gives 23.
int64_t NewPosition(int64_t AOffset, TSeekOrigin AOrigin, int64_t ACurrent, int64_t ASize, const char* AWhat) {
  int64_t base = 0;
  switch (AOrigin) {
    case TSeekOrigin::Beginning:
      base = 0;
      break;
    case TSeekOrigin::Current:
      base = ACurrent;
      break;
    case TSeekOrigin::End:
      base = ASize;
      break;
  }
  // Compares against -base so the check is made before anything is added. With base 10, any offset
  // below -10 is refused.
  if (AOffset < -base)
    throw TMsgError(std::string(AWhat) + ": seek by " + std::to_string(AOffset) + " from " + std::to_string(base) +
                    " goes before the start");
  return base + AOffset;
}

int64_t TStream::Size() {
  // Returns the stream to its first position afterwards, so calling Size does not move the reader.
  const int64_t position = Seek(0, TSeekOrigin::Current);
  const int64_t size = Seek(0, TSeekOrigin::End);
  Seek(position, TSeekOrigin::Beginning);
  return size;
}

int64_t TStream::ReadPadded(void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  const int64_t got = Read(ABuffer, ACount);
  // Zero-fills the part of the buffer that was not read, so fixed-size decoders see missing
  // trailing bytes as zero and never see stale buffer contents.
  if (got < ACount) std::memset(static_cast<char*>(ABuffer) + got, 0, static_cast<size_t>(ACount - got));
  return got;
}

int64_t TMemoryStream::Read(void* ABuffer, int64_t ACount) {
  const int64_t size = FData.size();
  // A position past the end, which Seek allows, reads nothing and does not raise.
  if (ACount <= 0 || FPosition >= size) return 0;
  const int64_t count = std::min(ACount, size - FPosition);
  std::memcpy(ABuffer, FData.constData() + FPosition, static_cast<size_t>(count));
  FPosition += count;
  return count;
}

int64_t TMemoryStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  const int64_t end = FPosition + ACount;
  // Writing past the end grows the buffer, and the gap between the old end and the position
  // becomes zero bytes.
  if (end > FData.size()) FData.resize(static_cast<qsizetype>(end), '\0');
  std::memcpy(FData.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
  FPosition = end;
  return ACount;
}

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  FPosition = NewPosition(AOffset, AOrigin, FPosition, FData.size(), "memory stream");
  return FPosition;
}

}  // namespace kavio::msgfile
