// SPDX-License-Identifier: GPL-3.0-or-later
// The journal reader on arbitrary bytes: it reads a run or refuses the bytes with its error,
// and what it reads keeps its own counts and bounds.

#include "rename/Journal.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavio::rename;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TJournalRun run;
  try {
    run = ParseJournal(bytes, "fuzz.journal");
  } catch (const TJournalError& e) {
    if (e.Text().isEmpty()) std::abort();
    return 0;
  }
  if (run.Steps.size() != run.StepNumbers.size()) std::abort();
  if (run.Steps.size() > run.StepCount || run.UndoneCount > run.StepCount) std::abort();
  if (run.StepCount > 0 && (run.Version < 1 || !run.Folder.Path.startsWith('/'))) std::abort();
  for (const TJournalStep& step : run.Steps) {
    for (const QByteArray* name : {&step.OldName, &step.NewName})
      if (name->isEmpty() || name->contains('/') || name->contains('\0') || name->size() > NAME_MAX) std::abort();
    if (step.Size < 0 || step.OldTime.Nanoseconds < 0 || step.OldTime.Nanoseconds >= 1'000'000'000) std::abort();
  }
  // Reading is a function of the bytes.
  const TJournalRun again = ParseJournal(bytes, "fuzz.journal");
  if (again.Steps.size() != run.Steps.size() || again.Warnings != run.Warnings || again.Cut != run.Cut) std::abort();
  return 0;
}
