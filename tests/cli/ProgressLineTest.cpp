// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "cli/Cli.h"
#include "cli/ProgressLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>

using namespace kavio;
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct TFakeClock {
  std::chrono::steady_clock::time_point Now{};
  cli::TProgressLine::TClock Clock() {
    return [this] { return Now; };
  }
};

// What the program writes to its two streams when stderr is a terminal (a pseudo-terminal) or
// not, with stdout on a pipe.
struct TOutput {
  int Status = -1;
  QByteArray Out, Err;
};

QByteArray ReadAll(int AFd) {
  QByteArray data;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(AFd, buffer, sizeof buffer);
    if (got <= 0) break;  // end, or EIO once the terminal's other side is closed
    data.append(buffer, got);
  }
  return data;
}

TOutput RunProgram(const QByteArrayList& AArgs, bool AErrOnTerminal) {
  int outPipe[2];
  if (::pipe(outPipe) != 0) return {};
  int errRead = -1, errWrite = -1;
  if (AErrOnTerminal) {
    errRead = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (errRead < 0 || ::grantpt(errRead) != 0 || ::unlockpt(errRead) != 0) return {};
    errWrite = ::open(::ptsname(errRead), O_RDWR | O_NOCTTY);
  } else {
    int errPipe[2];
    if (::pipe(errPipe) != 0) return {};
    errRead = errPipe[0];
    errWrite = errPipe[1];
  }
  std::vector<QByteArray> args{QByteArray(KAVIO_CLI_BINARY)};
  for (const QByteArray& arg : AArgs) args.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errWrite, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errWrite);
  TOutput output;
  // Both outputs are small; the pipe and the terminal hold them until the program has ended.
  int status = 0;
  ::waitpid(pid, &status, 0);
  output.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  output.Out = ReadAll(outPipe[0]);
  output.Err = ReadAll(errRead);
  ::close(outPipe[0]);
  ::close(errRead);
  return output;
}

}  // namespace

TEST(CliProgressLine, DrawsAtMostTenTimesASecondAndClears) {
  QString err;
  QTextStream stream(&err);
  TFakeClock clock;
  clock.Now += 5s;
  cli::TProgressLine line(stream, true, 20, clock.Clock());
  const auto take = [&] {
    stream.flush();
    const QString written = err;
    err.clear();
    return written;
  };
  line.Show("1 von 9");
  EXPECT_EQ(take(), "\r1 von 9\x1b[K");
  clock.Now += 99ms;
  line.Show("2 von 9");
  EXPECT_EQ(take(), "");
  clock.Now += 1ms;
  line.Show("3 von 9");
  EXPECT_EQ(take(), "\r3 von 9\x1b[K");
  line.Clear();
  EXPECT_EQ(take(), "\r\x1b[K");
  line.Clear();
  EXPECT_EQ(take(), "");
  clock.Now += 100ms;
  line.Show("Datei a\x1b[2Jb.eml ist sehr lang");  // escaped, then cut to 19 columns
  EXPECT_EQ(take(), QString::fromUtf8("\rDatei a\\x1b[2Jb.em\xe2\x80\xa6\x1b[K"));
  clock.Now += 100ms;
  line.Show(QString());
  EXPECT_EQ(take(), "\r\x1b[K");
}

TEST(CliProgressLine, NothingWhenNotATerminal) {
  QString err;
  QTextStream stream(&err);
  {
    cli::TProgressLine line(stream, false);
    line.Show("1 von 9");
    line.Clear();
  }
  stream.flush();
  EXPECT_EQ(err, "");
}

// The command in the process: the progress line goes to stderr only, and the rows on stdout
// stay clean.
TEST(CliProgressLine, PreviewOnTerminal) {
  QTemporaryDir dir;
  for (const char* name : {"a.eml", "b.eml"})
    test::WriteFile(dir.path(), name, "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n");
  for (const bool terminal : {true, false}) {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    TFakeClock clock;
    cli::TConsole console;
    console.ErrIsTerminal = terminal;
    console.Clock = clock.Clock();
    EXPECT_EQ(cli::RunCli(QStringList{"preview", dir.path()}, outStream, errStream, console), cli::ExitOk);
    outStream.flush();
    errStream.flush();
    EXPECT_EQ(out.count('\n'), 3);
    EXPECT_FALSE(out.contains('\r') || out.contains('\x1b')) << out.toStdString();
    if (terminal)
      EXPECT_EQ(err, "\rVorschau: 1 Datei gelesen\x1b[K\r\x1b[K");  // the second row came too soon
    else
      EXPECT_EQ(err, "");
  }
}

// The real program decides by isatty(): with stderr on a pseudo-terminal it shows and clears the
// line there; on a pipe it writes nothing. stdout has the rows only in both cases.
TEST(CliProgressLine, RealProgramOnTerminalAndPipe) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "a.eml", "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n");
  const QByteArrayList args{"preview", "-d", QFile::encodeName(dir.path())};
  const TOutput onTerminal = RunProgram(args, true);
  EXPECT_EQ(onTerminal.Status, cli::ExitOk);
  EXPECT_TRUE(onTerminal.Err.startsWith("\rVorschau: 1 Datei gelesen\x1b[K")) << onTerminal.Err.toStdString();
  EXPECT_TRUE(onTerminal.Err.endsWith("\r\x1b[K")) << onTerminal.Err.toStdString();
  EXPECT_TRUE(onTerminal.Out.startsWith("old_name\t")) << onTerminal.Out.toStdString();
  EXPECT_FALSE(onTerminal.Out.contains('\r') || onTerminal.Out.contains('\x1b'));

  const TOutput onPipe = RunProgram(args, false);
  EXPECT_EQ(onPipe.Status, cli::ExitOk);
  EXPECT_EQ(onPipe.Err, "");
  EXPECT_EQ(onPipe.Out, onTerminal.Out);
}
