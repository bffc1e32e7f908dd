// The menu's practice, best-runs and how-to-play pages.
#include "app/menu_pages.h"

#include <algorithm>
#include <string>

#include "app/form.h"
#include "app/replay_record.h"
#include "records/best_runs.h"

namespace v6 {
namespace {

// The cat names as the cat panel has them, for the practice entry.
constexpr const char* kCatNames[9] = {"テオン",       "アルマ",         "ロビン",
                                      "ヘルプ！！！", "ＶＩＣＴＯＲＹ", "あんこくねこ",
                                      "交響曲12番",   "Ｃ・ステフ",     "もふちゃん"};

// How to play, one short line a row.
constexpr const char* kHowToPlay[] = {
    "矢印キー：移動",
    "Z：シャウト（主力の武器、押し続けで連射）",
    "X：エナジーがあればバリア（★を1つ使う）",
    "X：エナジーが0ならショット",
    "撃ったシャウトとショットは1発100点の減点",
    "（ステージの終わりに引かれる）",
    "C：ブルーボム（ボス以外の敵と弾を一掃）",
    "LV BONUS：レベルアップとボムで上がる倍率",
    "Space：一時停止　Enter：決定",
    "猫は最高スコアで増え、図鑑で覚醒する",
};

int32_t Reached(const Form1& form) {
  return std::min(kLastStage,
                  std::max(ReadReachedStage(form.records_folder()), form.world.my.best_stage));
}

}  // namespace

void AddGamePages(WindowMenu& menu, GamePagesLinks& links) {
  if (!links.form || !links.recorder) return;
  Form1& form = *links.form;
  const int first = static_cast<int>(menu.pages.size());
  const int32_t reached = Reached(form);
  links.stage = std::clamp(links.stage, 0, reached);
  if (!Form1::CatUnlocked(form.world.my.hi_score, links.cat)) links.cat = 0;

  MenuPage practice{"練習", {}};
  practice.entries.push_back(
      {"ステージ", [&links] { return "STAGE " + std::to_string(links.stage + 1); },
       [&links, reached](int step) { links.stage = std::clamp(links.stage + step, 0, reached); },
       nullptr});
  practice.entries.push_back({"猫", [&links] { return std::string(kCatNames[links.cat]); },
                              [&links, &form](int step) {
                                // Through the cats the cat panel shows, round and round.
                                for (int i = 0; i < 9; ++i) {
                                  links.cat = (links.cat + 9 + static_cast<uint32_t>(step)) % 9;
                                  if (Form1::CatUnlocked(form.world.my.hi_score, links.cat)) break;
                                }
                              },
                              nullptr});
  // Only from the title: a run under way is not cut short by it.
  practice.entries.push_back(
      {"練習を始める",
       [&form] { return std::string(form.c.start_box->visible ? "" : "タイトルで"); }, nullptr,
       [&links, &form, &menu] {
         if (!form.c.start_box->visible) return;
         links.recorder->StartPractice(links.stage, links.cat);
         if (links.on_practice) links.on_practice(links.stage);
         menu.Hide();
       }});
  practice.entries.push_back({"戻る", nullptr, nullptr, [&menu] { menu.Open(0); }});

  MenuPage best{"ベストラン", {}};
  const std::vector<BestRun> runs = ReadBestRuns(form.records_folder(), false);
  for (size_t i = 0; i < runs.size(); ++i) {
    const BestRun& r = runs[i];
    best.entries.push_back({std::to_string(i + 1) + ". " + std::to_string(r.score) + " " + r.name,
                            [r] {
                              return "STAGE " + std::to_string(std::min(r.stage, kLastStage) + 1) +
                                     " " + std::to_string(r.combo) + "Combo";
                            },
                            nullptr, nullptr});
  }
  if (runs.empty()) best.entries.push_back({"まだ記録がありません", nullptr, nullptr, nullptr});
  best.entries.push_back({"戻る", nullptr, nullptr, [&menu] { menu.Open(0); }});

  MenuPage how{"遊び方", {}};
  for (const char* line : kHowToPlay) how.entries.push_back({line, nullptr, nullptr, nullptr});
  how.entries.push_back({"戻る", nullptr, nullptr, [&menu] { menu.Open(0); }});

  menu.pages.push_back(std::move(practice));
  menu.pages.push_back(std::move(best));
  menu.pages.push_back(std::move(how));
  if (menu.pages.empty()) return;
  std::vector<MenuEntry>& top = menu.pages[0].entries;
  const auto at = top.empty() ? top.end() : top.end() - 1;
  top.insert(at, {{"練習", nullptr, nullptr, [&menu, first] { menu.Open(first); }},
                  {"ベストラン", nullptr, nullptr, [&menu, first] { menu.Open(first + 1); }},
                  {"遊び方", nullptr, nullptr, [&menu, first] { menu.Open(first + 2); }}});
}

}  // namespace v6
