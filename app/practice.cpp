// Practice runs and the table of best runs: a run started at the start of a stage already
// reached, which leaves the record file alone, and each finished run's line in the table.
#include <algorithm>
#include <iostream>

#include "app/form.h"

namespace v6 {

void RecordStore::KeepRun(const std::string& folder, const BestRun& run, int32_t reached) {
  std::string message;
  if (auto err = NoteReachedStage(folder, reached)) {
    std::cerr << "valkana6: the stage reached was not kept: " << *err << '\n';
  }
  if (auto err = KeepBestRun(folder, run, &message)) {
    std::cerr << "valkana6: the run was not kept in the table of best runs: " << *err << '\n';
  }
  if (!message.empty()) std::cerr << "valkana6: " << message << '\n';
}

void Form1::StartPractice(int32_t stage, uint32_t cat) {
  if (practising()) {
    world.my = practice_records_;
  } else {
    // What this session changed in the records before (a reset, an awakening on the title)
    // is written now: from here on the session writes none.
    if (RecordFileText(world.my) != RecordFileText(loaded_records_)) SaveAndReport();
    practice_records_ = world.my;
  }
  practice_stage_ = std::clamp(stage, 0, kLastStage);
  practice_cat_ = cat;
  SelectCat(cat);
  world.my.stage = practice_stage_;
}

void Form1::NoteRunCombo() { run_combo_ = std::max(run_combo_, world.max_combo); }

void Form1::KeepRunLine() {
  if (!run_open_) return;
  run_open_ = false;
  const tmy& my = world.my;
  BestRun run;
  run.score = my.score;
  run.cat = world.chosen_cat;
  run.name = my.name;
  run.stage = std::clamp(my.stage, 0, kLastStage + 1);
  run.combo = std::max(run_combo_, world.max_combo);
  run.date = RunDateNow();
  run.from = practice_stage_;
  // The best stage of the record file counts as reached too: a player's records from
  // before this table was kept open practice as far as they went.
  const int32_t reached = practising() ? run.stage : std::max(run.stage, my.best_stage);
  records_.KeepRun(records_root_, run, reached);
}

}  // namespace v6
