// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrnoText.h"
#include "platform/Language.h"
#include "platform/Tr.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTranslator>
#include <cerrno>

using namespace kavio;
using platform::TUiLanguage;

namespace {

// The locale variables as a case sets them (an empty value: unset); the old values come back at
// the end.
class TLocaleEnvironment {
 public:
  // Both the value and whether the variable was set at all are kept, since qgetenv alone gives an
  // empty array for an unset variable and one set to "" alike; FHad lets the destructor tell them
  // apart.
  TLocaleEnvironment(const char* ALcAll, const char* ALcMessages, const char* ALang, const char* ALanguage) {
    const char* values[] = {ALcAll, ALcMessages, ALang, ALanguage};
    for (int i = 0; i < 4; ++i) {
      FOld[i] = qgetenv(Names[i]);
      FHad[i] = qEnvironmentVariableIsSet(Names[i]);
      if (*values[i])
        qputenv(Names[i], values[i]);
      else
        qunsetenv(Names[i]);
    }
  }
  // A variable that was absent before the case is removed again rather than left with an empty
  // value, so later cases start from the same environment as the first.
  ~TLocaleEnvironment() {
    for (int i = 0; i < 4; ++i) {
      if (FHad[i])
        qputenv(Names[i], FOld[i]);
      else
        qunsetenv(Names[i]);
    }
  }

 private:
  // The order must match the constructor's parameters (LC_ALL, LC_MESSAGES, LANG, LANGUAGE), since
  // both loops pair values and names by index.
  static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  QByteArray FOld[4];
  bool FHad[4] = {};
};

struct TLanguageCase {
  const char* Name;
  const char* LcAll;
  const char* LcMessages;
  const char* Lang;
  const char* Language;
  TUiLanguage Expected;
};

// German is the result whenever nothing picks English: "lc_all_before_lang" has LC_ALL de_AT
// outrank LANG en_US; "language_ignored_under_c" keeps German although LANGUAGE says "en", because
// LANG is C.UTF-8; "eng_XX" does not count as English.
const TLanguageCase LanguageCases[] = {
    {"nothing_set", "", "", "", "", TUiLanguage::German},
    {"c_locale", "", "", "C", "", TUiLanguage::German},
    {"c_utf8", "", "", "C.UTF-8", "", TUiLanguage::German},
    {"posix", "", "", "POSIX", "", TUiLanguage::German},
    {"german", "", "", "de_DE.UTF-8", "", TUiLanguage::German},
    {"us_english", "", "", "en_US.UTF-8", "", TUiLanguage::English},
    {"british_english", "", "", "en_GB", "", TUiLanguage::English},
    {"english_without_region", "", "", "en", "", TUiLanguage::English},
    {"english_modifier", "", "", "en@shaw", "", TUiLanguage::English},
    {"french_stays_german", "", "", "fr_FR.UTF-8", "", TUiLanguage::German},
    {"lc_all_before_lang", "de_AT.UTF-8", "", "en_US.UTF-8", "", TUiLanguage::German},
    {"lc_messages_before_lang", "", "en_US.UTF-8", "de_DE.UTF-8", "", TUiLanguage::English},
    {"language_list_picks_english", "", "", "fr_FR.UTF-8", "fr:en_GB:de", TUiLanguage::English},
    {"language_list_picks_german", "", "", "en_US.UTF-8", "de", TUiLanguage::German},
    {"language_ignored_under_c", "", "", "C.UTF-8", "en", TUiLanguage::German},
    {"english_named_english_word", "", "", "eng_XX", "", TUiLanguage::German},
};

class LanguageTest : public ::testing::TestWithParam<TLanguageCase> {};

}  // namespace

// The environment object lives until the end of the test body, so UiLanguageFromEnvironment reads
// the case's values and the old ones come back afterwards.
TEST_P(LanguageTest, FromTheMessagesLocale) {
  const TLanguageCase& c = GetParam();
  const TLocaleEnvironment environment(c.LcAll, c.LcMessages, c.Lang, c.Language);
  EXPECT_EQ(platform::UiLanguageFromEnvironment(), c.Expected);
}

// Each case's Name becomes the test's suffix, so the names must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageTest, ::testing::ValuesIn(LanguageCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The English catalogue is compiled into the program; with it the core's texts and numbers are
// English, without it German again.
TEST(ProgramTranslation, EnglishWhileInstalled) {
  // Asking for German installs nothing and returns null, and the core's texts stay German.
  EXPECT_EQ(platform::InstallProgramTranslation(*QCoreApplication::instance(), TUiLanguage::German), nullptr);
  EXPECT_EQ(platform::ErrnoText(EACCES), "keine Berechtigung");
  // The caller owns the returned translator and has to remove it from the application before
  // deleting it, which is done below.
  QTranslator* english = platform::InstallProgramTranslation(*QCoreApplication::instance(), TUiLanguage::English);
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(platform::ErrnoText(EACCES), "permission denied");
  EXPECT_EQ(platform::ErrnoText(ENOSPC), "no space left on the drive");
  // Number formatting follows the installed translation: a comma groups thousands with English, a
  // dot after the translator is removed.
  EXPECT_EQ(UiLocale().toString(1234), "1,234");
  QCoreApplication::removeTranslator(english);
  delete english;
  EXPECT_EQ(platform::ErrnoText(EACCES), "keine Berechtigung");
  EXPECT_EQ(UiLocale().toString(1234), "1.234");
}
