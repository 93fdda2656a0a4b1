// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both compound-file readers share: the error of the container, the kinds of elements and
// the bounds of the directory check (see CompoundDirectory.h for the reader the programs use,
// CompoundTree.h for libgsf's whole-tree reader that checks it).

#include "compound/CompoundError.h"

#include <cstdint>
#include <stdexcept>

namespace kavio::compound {

enum class TStorageElementKind { Storage, Stream, Other };

// The bounds of the directory check that every file passes before it is read. Real
// messages have a few hundred directory entries and nest storages a few levels deep (an
// embedded message adds two); the bounds lie far above that, and far below what makes a
// recursive directory parser overflow its stack or take seconds.
struct TCompoundLimits {
  static constexpr uint32_t MaxEntries = 16384;           // directory entries reachable from the root
  static constexpr uint32_t MaxEntriesPerStorage = 2048;  // elements of one storage
  static constexpr int MaxStorageDepth = 64;              // storages nested below the root
  static constexpr int MaxTreeDepth = 4096;               // sibling and child links on one path
};

}  // namespace kavio::compound
