// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Cli.h"
#include "platform/Language.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  // The words as the bytes given, taken before Qt sees them: a folder name need not be UTF-8,
  // and QCoreApplication's decoded arguments would lose such bytes.
  QByteArrayList args;
  for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
  QCoreApplication app(argc, argv);
  // German, or English for English locales; the code words and status words stay as they are.
  kavio::platform::InstallProgramTranslation(app, kavio::platform::UiLanguageFromEnvironment());
  QTextStream out(stdout);
  QTextStream err(stderr);
  const int status = kavio::cli::RunCli(args, out, err, kavio::cli::TConsole::OfProcess());
  out.flush();
  err.flush();
  return status;
}
