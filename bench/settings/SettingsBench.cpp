// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file with 20,000 recent folders: one start of the window (reading the file,
// restoring the list) and its end (collecting and writing the file), which together should stay
// well under a second; and the file alone, read and written without the window.
//
// Runs the real window on Qt's offscreen platform, with a settings folder of its own in $TMPDIR.

#include "app/TFormMain.h"
#include "app/TFormStorage.h"
#include "settings/IniFile.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <stdexcept>

namespace {

using namespace kavio;

constexpr int Folders = 20000;

// The settings file: 20,000 folders, in an order that is not sorted.
QByteArray SettingsFile() {
  QByteArray text = "[FormMain]\nFormVersion=0\n\n[FormMain\\JvStrHolderDirs_Strings]\n";
  for (int i = 0; i < Folders; ++i)
    text +=
        "Item" + QByteArray::number(i) + "=/home/anna/Mails/Ordner " + QByteArray::number((i * 7919) % Folders) + "\n";
  return text + "Count=" + QByteArray::number(Folders) + "\n\n";
}

void WriteSettings(const QString& APath) {
  QFile file(APath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the settings");
  file.write(SettingsFile());
}

void BM_StartAndEndWith20000Folders(benchmark::State& AState) {
  const QString path = app::TAppIniFileStorage::DefaultFileName();
  for (auto _ : AState) {
    AState.PauseTiming();
    WriteSettings(path);
    AState.ResumeTiming();
    {
      app::TFormMain form;
      form.show();
      QCoreApplication::processEvents();
      if (form.JvStrHolderDirs.Count() != Folders) AState.SkipWithError("the list was not restored");
      form.close();
    }  // the file is written here
  }
}
BENCHMARK(BM_StartAndEndWith20000Folders)->Unit(benchmark::kMillisecond);

void BM_FileAloneWith20000Folders(benchmark::State& AState) {
  const QByteArray text = SettingsFile();
  const QString section = QStringLiteral("FormMain\\JvStrHolderDirs_Strings");
  for (auto _ : AState) {
    settings::TIniFile ini;
    ini.LoadFromBytes(text);
    for (int i = 0; i < Folders; ++i)
      benchmark::DoNotOptimize(ini.ReadString(section, QStringLiteral("Item%1").arg(i)));
    for (int i = 0; i < Folders; ++i)
      ini.WriteString(section, QStringLiteral("Item%1").arg(i), QStringLiteral("/home/anna/Mails/%1").arg(i));
    benchmark::DoNotOptimize(ini.ToBytes());
  }
}
BENCHMARK(BM_FileAloneWith20000Folders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir configHome;
  ::setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
