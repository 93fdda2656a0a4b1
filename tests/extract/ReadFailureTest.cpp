// SPDX-License-Identifier: GPL-3.0-or-later
// Why a reader could not read a mail: the reason it gives names the fact the reader found, in
// German, with a code for scripts, instead of a bare "false".

#include "CraftedCfb.h"
#include "TestSupport.h"
#include "extract/TFormViewMail.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace kavio;

namespace {

enum class TReader { Eml, Msg };

struct TFailureCase {
  const char* Name;
  TReader Reader;
  QByteArray Content;  // written as the file "mail"; a null array: no file at all
  const char* Code;
  const char* Reason;
};

// A header block that never ends: 2 MiB of header lines without an empty line.
QByteArray EndlessHeader() {
  QByteArray header;
  while (header.size() < 2 * 1024 * 1024) header += "X-Filler: 0123456789012345678901234567890123456789\r\n";
  return header;
}

const TFailureCase FailureCases[] = {
    {"eml_header_2mib", TReader::Eml, EndlessHeader(), "header-too-large",
     "nicht lesbar: Kopfbereich größer als 1 MiB"},
    {"eml_missing", TReader::Eml, QByteArray(), "open-failed:ENOENT", "nicht zu öffnen: Datei nicht gefunden"},
    {"msg_no_compound_file", TReader::Msg, "From: a@b\r\n\r\nbody", "cfb-no-header",
     "nicht lesbar: keine Verbunddatei (der Dateikopf fehlt)"},
    {"msg_directory_loop", TReader::Msg, tools::CraftedFile(tools::TCraftedShape::DirectoryLoop, 0),
     "cfb-directory-loop", "nicht lesbar: Verzeichnis der Verbunddatei verweist auf Sektor 0 zurück"},
    {"msg_wide_storage", TReader::Msg, tools::CraftedFile(tools::TCraftedShape::WideStorage, 20000), "cfb-limits",
     "nicht lesbar: Verzeichnis der Verbunddatei zu groß oder zu tief verschachtelt"},
    {"msg_missing", TReader::Msg, QByteArray(), "open-failed:ENOENT", "nicht zu öffnen: Datei nicht gefunden"},
};

class ReadFailure : public ::testing::TestWithParam<TFailureCase> {};

}  // namespace

TEST_P(ReadFailure, ReasonNamesWhatTheReaderFound) {
  const TFailureCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = c.Content.isNull() ? dir.filePath(QStringLiteral("mail"))
                                          : test::WriteFile(dir.path(), QStringLiteral("mail"), c.Content);
  extract::TFormViewMail viewMail;
  QByteArray stream("before");
  extract::TReadFailure why;
  const bool ok = c.Reader == TReader::Eml ? viewMail.GetEmlData(path, stream, &why)
                                           : viewMail.GetMsgData_OxMsg(path, stream, &why);
  EXPECT_FALSE(ok);
  ASSERT_TRUE(why.has_value());
  EXPECT_EQ(why->Code(), QString::fromLatin1(c.Code));
  EXPECT_EQ(why->Text(), QString::fromUtf8(c.Reason));
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A mail that is read leaves the failure unset; the same reader object reads on after a failure.
TEST(ReadFailure, SetOnlyWhenTheReaderFails) {
  QTemporaryDir dir;
  const QString good = test::WriteFile(dir.path(), QStringLiteral("a.eml"), "From: A <a@x.de>\r\n\r\nbody");
  extract::TFormViewMail viewMail;
  QByteArray stream;
  extract::TReadFailure why;
  EXPECT_FALSE(viewMail.GetEmlData(dir.filePath(QStringLiteral("none.eml")), stream, &why));
  ASSERT_TRUE(why.has_value());
  why.reset();
  EXPECT_TRUE(viewMail.GetEmlData(good, stream, &why));
  EXPECT_FALSE(why.has_value());
  EXPECT_EQ(stream, "From: A <a@x.de>\r\n\r\n");
}
