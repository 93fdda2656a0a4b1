// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two loads of a message, the whole tree through libgsf (the second reader, kept for this
// check) and only the asked values through our own directory reader, must decide and answer
// alike.

#include "msgfile/MsgError.h"
#include "msgfile/tree/OxMessageTree.h"

#include <gtest/gtest.h>
#include <string>

namespace kavio::test {

inline void ExpectSameAnswers(const QByteArray& ABytes, const std::string& ALabel) {
  msgfile::TOxMSGTreeFile whole;
  msgfile::TOxMSGFile asked;
  bool wholeRead = true, askedRead = true;
  try {
    whole.LoadFromBytes(ABytes);
  } catch (const msgfile::TMsgError&) {
    wholeRead = false;
  }
  try {
    asked.LoadAskedValuesFromBytes(ABytes);
  } catch (const msgfile::TMsgError&) {
    askedRead = false;
  }
  ASSERT_EQ(askedRead, wholeRead) << ALabel;
  if (!wholeRead) return;
  EXPECT_EQ(asked.GetSubject(), whole.GetSubject()) << ALabel;
  EXPECT_EQ(asked.GetSenderName(), whole.GetSenderName()) << ALabel;
  EXPECT_EQ(asked.GetSenderDisplayName(), whole.GetSenderDisplayName()) << ALabel;
  EXPECT_EQ(asked.GetSenderInternetAddress(), whole.GetSenderInternetAddress()) << ALabel;
  EXPECT_EQ(asked.GetMessageInstant(), whole.GetMessageInstant()) << ALabel;
  EXPECT_EQ(asked.GetMessageDate(), whole.GetMessageDate()) << ALabel;
  EXPECT_EQ(asked.Properties().MessageCodePage(), whole.Properties().MessageCodePage()) << ALabel;
  EXPECT_EQ(asked.GetFirstRecipient(), whole.GetFirstRecipient()) << ALabel;
}

}  // namespace kavio::test
