// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work on the items of a list done ahead on helper threads, its results taken in order.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace kavio::rename {

// Runs AWork(0) .. AWork(ACount - 1) on AHelpers threads, at most AWindow items ahead of the
// caller, who takes the results in order with Take(0), Take(1), ... When the caller's next item
// has not been started yet, Take does it on the caller's thread, so that no helper is needed
// (AHelpers 0 runs everything there); while a helper still works on it, Take does items further
// on, so that the caller does not wait idle.
// AWork must be safe to run on several threads at once. What it raises on a helper is raised by
// the Take of its item. The destructor lets running items finish and starts no new ones.
template <typename T>
class TReadAhead {
 public:
  TReadAhead(size_t ACount, std::function<T(size_t)> AWork, unsigned AHelpers, size_t AWindow = 128)
      : FCount(ACount), FWindow(AWindow == 0 ? 1 : AWindow), FWork(std::move(AWork)), FSlots(FWindow) {
    try {
      for (unsigned i = 0; i < AHelpers && i < ACount; ++i) FHelpers.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the caller does the rest.
    }
  }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  ~TReadAhead() {
    {
      const std::lock_guard lock(FMutex);
      FStop = true;
    }
    FSpace.notify_all();
    for (std::thread& helper : FHelpers) helper.join();
  }

  // The result of item AIndex, which must be the next in order.
  T Take(size_t AIndex) {
    std::unique_lock lock(FMutex);
    TSlot& slot = FSlots[AIndex % FWindow];
    if (FNext == AIndex) {
      ++FNext;
      lock.unlock();
      TSlot own = Run(AIndex);
      lock.lock();
      slot = std::move(own);
    } else {
      // While a helper still works on this item, the caller does the next one not started
      // instead of waiting idle.
      while (!slot.Done) {
        if (FNext < FCount && FNext < FTaken + FWindow) {
          const size_t index = FNext++;
          lock.unlock();
          TSlot other = Run(index);
          lock.lock();
          FSlots[index % FWindow] = std::move(other);
          continue;
        }
        FCallerWaiting = true;
        FReady.wait(lock, [&] { return slot.Done; });
        FCallerWaiting = false;
      }
    }
    TSlot taken = std::move(slot);
    slot = TSlot();
    FTaken = AIndex + 1;
    // Waiting helpers are woken when half the window is free, not for every item: each wake is
    // a switch between threads that costs as much as a small item.
    const bool wake = FWaitingHelpers > 0 && (FNext >= FCount || FTaken + FWindow - FNext >= (FWindow + 1) / 2);
    lock.unlock();
    if (wake) FSpace.notify_all();
    if (taken.Error) std::rethrow_exception(taken.Error);
    return std::move(*taken.Value);
  }

 private:
  struct TSlot {
    std::optional<T> Value;
    std::exception_ptr Error;
    bool Done = false;
  };

  TSlot Run(size_t AIndex) {
    TSlot slot;
    try {
      slot.Value.emplace(FWork(AIndex));
    } catch (...) {
      slot.Error = std::current_exception();
    }
    slot.Done = true;
    return slot;
  }

  void Help() {
    std::unique_lock lock(FMutex);
    for (;;) {
      ++FWaitingHelpers;
      FSpace.wait(lock, [&] { return FStop || FNext >= FCount || FNext < FTaken + FWindow; });
      --FWaitingHelpers;
      if (FStop || FNext >= FCount) return;
      const size_t index = FNext++;
      lock.unlock();
      TSlot slot = Run(index);
      lock.lock();
      FSlots[index % FWindow] = std::move(slot);
      if (FCallerWaiting && index == FTaken) FReady.notify_one();
    }
  }

  const size_t FCount;
  const size_t FWindow;
  const std::function<T(size_t)> FWork;
  std::mutex FMutex;
  std::condition_variable FReady;  // an item is done
  std::condition_variable FSpace;  // the caller took an item, or the end came
  std::vector<TSlot> FSlots;       // item i in slot i % FWindow while it is ahead of the caller
  size_t FNext = 0;                // the first item not started
  size_t FTaken = 0;               // the first item the caller has not taken
  bool FStop = false;
  bool FCallerWaiting = false;  // for the item FTaken
  unsigned FWaitingHelpers = 0;
  std::vector<std::thread> FHelpers;  // last: they start when everything else is set
};

}  // namespace kavio::rename
