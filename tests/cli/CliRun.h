// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running a command of kavio-cli in the test (its output and status), and starting the real
// program as a process of its own (to kill it, or to limit its resources).

#include "cli/Cli.h"
#include "cli/CliSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <thread>
#include <vector>

namespace kavio::test {

struct TRun {
  int Status;
  QString Out, Err;
};

// ACommand with AArgs and AInput on its standard input.
inline TRun CallCommand(cli::TCommand ACommand, const QStringList& AArgs, const QString& AInput = {}) {
  QString out, err, in = AInput;
  QTextStream outStream(&out), errStream(&err), inStream(&in);
  QByteArrayList args;
  for (const QString& arg : AArgs) args.append(QFile::encodeName(arg));
  cli::TConsole console;
  console.In = &inStream;
  const int status = ACommand(args, outStream, errStream, console);
  outStream.flush();
  errStream.flush();
  return {status, out, err};
}

// kavio-cli's whole command line (command and arguments) as its main runs it.
inline TRun CallCli(const QByteArrayList& AArgs) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const int status = cli::RunCli(AArgs, outStream, errStream);
  outStream.flush();
  errStream.flush();
  return {status, out, err};
}

// Starts the real program with its output thrown away; with a file-size limit when given.
inline pid_t StartCli(const QStringList& AArgs, rlim_t AFileSizeLimit = RLIM_INFINITY) {
  std::vector<QByteArray> args{QByteArray(KAVIO_CLI_BINARY)};
  for (const QString& arg : AArgs) args.push_back(QFile::encodeName(arg));
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (AFileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{AFileSizeLimit, AFileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write over the limit fails with EFBIG instead
    }
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status of a started program; the negated signal when a signal ended it.
inline int WaitCli(pid_t APid) {
  int status = 0;
  ::waitpid(APid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Lets the program APid run until it ends or AStop() says so, looking every AEvery; kills it
// then. Whether it ended on its own.
template <typename TStop>
bool StopCliWhen(pid_t APid, TStop AStop, std::chrono::microseconds AEvery) {
  int status = 0;
  bool ended = false;
  while (!(ended = ::waitpid(APid, &status, WNOHANG) == APid) && !AStop()) std::this_thread::sleep_for(AEvery);
  if (!ended) {
    ::kill(APid, SIGKILL);
    WaitCli(APid);
  }
  return ended;
}

}  // namespace kavio::test
