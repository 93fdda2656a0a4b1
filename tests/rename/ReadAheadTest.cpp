// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/ReadAhead.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using kavio::rename::TReadAhead;

// Results come in order whatever the number of helpers and however long each item takes, every
// item runs once, and no helper runs further ahead than the window.
TEST(ReadAhead, TakesEveryResultInOrder) {
  for (const unsigned helpers : {0u, 1u, 3u}) {
    for (const size_t count : {size_t(0), size_t(1), size_t(5), size_t(300)}) {
      std::atomic<int> runs{0};
      std::atomic<size_t> taken{0};
      std::atomic<bool> beyondWindow{false};
      constexpr size_t window = 8;
      TReadAhead<size_t> ahead(
          count,
          [&](size_t AIndex) {
            ++runs;
            // The item being taken counts as taken once Take has its result: one of slack.
            if (AIndex > taken + window) beyondWindow = true;
            if (AIndex % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            return AIndex * 3;
          },
          helpers, window);
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(ahead.Take(i), i * 3) << helpers << " helpers, item " << i;
        taken = i + 1;
      }
      EXPECT_EQ(runs, int(count)) << helpers << " helpers";
      EXPECT_FALSE(beyondWindow) << helpers << " helpers";
    }
  }
}

// What an item raises reaches the caller at that item; the others are not affected, and leaving
// early (the caller's own failure) stops the helpers.
TEST(ReadAhead, RaisesAtTheItemAndStopsWhenLeftEarly) {
  TReadAhead<int> ahead(
      100,
      [](size_t AIndex) {
        if (AIndex == 3) throw std::runtime_error("item 3");
        return int(AIndex);
      },
      2, 4);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ahead.Take(i), int(i));
  EXPECT_THROW(ahead.Take(3), std::runtime_error);
  EXPECT_EQ(ahead.Take(4), 4);
  // Destroyed here with 95 items left: the destructor must return.
}
