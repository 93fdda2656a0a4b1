// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Owner types for the system's handles: a file descriptor, a DIR stream and a memory mapping.

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <memory>
#include <utility>

namespace kavio::platform {

// Owns a file descriptor; closes it when it goes. Move-only.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int AFd) : FFd(AFd) {}
  TFd(TFd&& AOther) noexcept : FFd(std::exchange(AOther.FFd, -1)) {}
  TFd& operator=(TFd&& AOther) noexcept {
    if (this != &AOther) Reset(std::exchange(AOther.FFd, -1));
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }

  int Get() const { return FFd; }
  bool IsValid() const { return FFd >= 0; }
  explicit operator bool() const { return IsValid(); }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(FFd, -1); }
  void Reset(int AFd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = AFd;
  }

 private:
  int FFd = -1;
};

struct TDirCloser {
  void operator()(DIR* ADir) const { ::closedir(ADir); }
};
using TDirPtr = std::unique_ptr<DIR, TDirCloser>;

// Owns a region mapped with mmap(); unmaps it when it goes. Move-only.
class TMapping {
 public:
  TMapping() = default;
  // Maps ASize bytes of AFd from offset 0 for reading and writing, shared; check IsValid().
  static TMapping Shared(int AFd, std::size_t ASize) {
    void* data = ::mmap(nullptr, ASize, PROT_READ | PROT_WRITE, MAP_SHARED, AFd, 0);
    return data == MAP_FAILED ? TMapping() : TMapping(static_cast<char*>(data), ASize);
  }
  TMapping(TMapping&& AOther) noexcept
      : FData(std::exchange(AOther.FData, nullptr)), FSize(std::exchange(AOther.FSize, 0)) {}
  TMapping& operator=(TMapping&& AOther) noexcept {
    if (this != &AOther) {
      Reset();
      FData = std::exchange(AOther.FData, nullptr);
      FSize = std::exchange(AOther.FSize, 0);
    }
    return *this;
  }
  TMapping(const TMapping&) = delete;
  TMapping& operator=(const TMapping&) = delete;
  ~TMapping() { Reset(); }

  char* Data() const { return FData; }
  std::size_t Size() const { return FSize; }
  bool IsValid() const { return FData != nullptr; }
  void Reset() {
    if (FData) ::munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
  }

 private:
  TMapping(char* AData, std::size_t ASize) : FData(AData), FSize(ASize) {}
  char* FData = nullptr;
  std::size_t FSize = 0;
};

}  // namespace kavio::platform
