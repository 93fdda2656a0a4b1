// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Owner types for the system's handles: a file descriptor and a DIR stream.

#include <dirent.h>
#include <unistd.h>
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

}  // namespace kavio::platform
