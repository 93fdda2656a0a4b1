// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/Journal.h"
#include "rename/JournalNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <optional>

using namespace kavio;
using namespace kavio::rename;

namespace {

constexpr std::uint64_t Device = 7;

TJournalStep Rename(const QByteArray& AOld, const QByteArray& ANew, std::uint64_t AInode) {
  TJournalStep step;
  step.OldName = AOld;
  step.NewName = ANew;
  step.Device = Device;
  step.Inode = AInode;
  step.Size = 100;
  return step;
}

TJournalRun RunAt(std::int64_t AStarted, QList<TJournalStep> ASteps) {
  TJournalRun run;
  run.Started = {AStarted, 0};
  run.Steps = std::move(ASteps);
  return run;
}

struct stat Status(std::uint64_t AInode) {
  struct stat st {};
  st.st_dev = Device;
  st.st_ino = AInode;
  return st;
}

}  // namespace

TEST(JournalNames, NameBeforeTheRuns) {
  struct TCase {
    const char* Name;
    QList<TJournalRun> Runs;
    QByteArray File;
    std::uint64_t Inode;
    std::optional<QByteArray> Before;
  };
  const TCase cases[] = {
      {"one_run", {RunAt(10, {Rename("a.eml", "b.eml", 1)})}, "b.eml", 1, "a.eml"},
      {"chain_of_two_runs",
       {RunAt(10, {Rename("a.eml", "b.eml", 1)}), RunAt(20, {Rename("b.eml", "c.eml", 1)})},
       "c.eml",
       1,
       "a.eml"},
      {"runs_listed_newest_first",
       {RunAt(20, {Rename("b.eml", "c.eml", 1)}), RunAt(10, {Rename("a.eml", "b.eml", 1)})},
       "c.eml",
       1,
       "a.eml"},
      {"renamed_back_and_again",
       {RunAt(10, {Rename("a.eml", "b.eml", 1)}), RunAt(20, {Rename("b.eml", "a.eml", 1)}),
        RunAt(30, {Rename("a.eml", "c.eml", 1)})},
       "c.eml",
       1,
       "a.eml"},
      // Another file has the name now (the user renamed the run's file and gave its name to
      // another, or replaced it): not the run's file.
      {"other_inode", {RunAt(10, {Rename("a.eml", "b.eml", 1)})}, "b.eml", 2, std::nullopt},
      {"name_no_run_gave", {RunAt(10, {Rename("a.eml", "b.eml", 1)})}, "a.eml", 1, std::nullopt},
      // A killed run recorded b -> c but never took it: the file still has b.
      {"step_never_taken",
       {RunAt(10, {Rename("a.eml", "b.eml", 1)}), RunAt(20, {Rename("b.eml", "c.eml", 1)})},
       "b.eml",
       1,
       "a.eml"},
      {"time_only", {RunAt(10, {Rename("a.eml", "a.eml", 1)})}, "a.eml", 1, std::nullopt},
      // A second file got the name a first one had: its chain starts there.
      {"name_taken_over",
       {RunAt(10, {Rename("a.eml", "b.eml", 1), Rename("x.eml", "a.eml", 2)}),
        RunAt(20, {Rename("a.eml", "c.eml", 2)})},
       "c.eml",
       2,
       "x.eml"},
      // Within a run the steps count in their order: b left its name before a took it.
      {"swap_within_a_run",
       {RunAt(10, {Rename("b.eml", "t.eml", 2), Rename("a.eml", "b.eml", 1), Rename("t.eml", "a.eml", 2)})},
       "a.eml",
       2,
       "b.eml"},
  };
  for (const TCase& c : cases) {
    const TJournalNames names = TJournalNames::OfRuns(c.Runs);
    EXPECT_EQ(names.NameBefore(c.File, Status(c.Inode)), c.Before) << c.Name;
  }
}

TEST(JournalNames, TreeRunsKeepEachFolderApart) {
  // A tree run records each step with its folder: a name is led back only in that folder.
  auto in = [](const QByteArray& AFolder, TJournalStep AStep) {
    AStep.Folder = AFolder;
    return AStep;
  };
  const TJournalNames names =
      TJournalNames::OfRuns({RunAt(10, {in("a/b", Rename("x.eml", "y.eml", 1)), Rename("p.eml", "y.eml", 2)}),
                             RunAt(20, {in("a/b", Rename("y.eml", "z.eml", 1))})});
  EXPECT_EQ(names.NameBefore("a/b", "z.eml", Status(1)), QByteArray("x.eml"));
  EXPECT_EQ(names.NameBefore("y.eml", Status(2)), QByteArray("p.eml"));
  EXPECT_EQ(names.NameBefore("z.eml", Status(1)), std::nullopt);
  EXPECT_EQ(names.NameBefore("a", "z.eml", Status(1)), std::nullopt);
}

TEST(JournalNames, NoJournalsNoNames) {
  EXPECT_TRUE(TJournalNames::OfFolder("/proc/no-such-folder", "/proc/no-such-folder").IsEmpty());
  EXPECT_TRUE(TJournalNames::OfFolder(".", "/proc/no-such-folder").IsEmpty());
}
