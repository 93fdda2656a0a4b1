// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error of the compound-file reader: the kind of damage, the number it concerns and the facts
// in English (what(): the record, the index and the numbers); Text() is the German text formed
// from kind and number.

#include "platform/Error.h"

#include <cstdint>
#include <string>

namespace kavio::compound {

// A failure of the container: the data is no compound file, or a read of the container failed.
class TCompoundFileError : public platform::TError {
 public:
  enum class TKind {
    Damaged,        // any other damage of the container
    NoHeader,       // no compound-file header: the data is no compound file
    Header,         // a header field out of its range
    SectorTable,    // the DIFAT or the FAT leads outside the file or ends early
    Directory,      // a directory entry or link that breaks the tree
    DirectoryLoop,  // the directory's sector chain returns to a sector (Value: the sector)
    Limits,         // more entries or deeper nesting than the reader's bounds
    Stream,         // a stream's size or sector chain is broken (Value: the stream's entry)
    Read,           // the file could not be read (Errno)
    Write,          // a compound file could not be built
  };

  // The facts alone: kind Damaged.
  explicit TCompoundFileError(const std::string& AFacts) : TCompoundFileError(TKind::Damaged, AFacts) {}
  TCompoundFileError(TKind AKind, const std::string& AFacts, uint64_t AValue = 0, int AErrno = 0);

  TKind Kind() const { return FKind; }
  uint64_t Value() const { return FValue; }

 private:
  TKind FKind;
  uint64_t FValue;
};

}  // namespace kavio::compound
