// The menu's practice, best-runs and how-to-play pages.
#include "app/menu_pages.h"

#include <algorithm>
#include <string>

#include "app/form.h"
#include "app/replay_file.h"
#include "app/replay_list.h"
#include "app/replay_record.h"
#include "platform/fonts.h"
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

// `text` cut at a character so that it fits `width` pixels with "…" after it.
std::string CutToFit(const std::string& text, const Font& font, int width) {
  if (MeasureText(font, text).width <= width) return text;
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t n = 1;
    while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
    std::string longer = out + text.substr(at, n);
    if (MeasureText(font, longer + "…").width > width) break;
    out = std::move(longer);
    at += n;
  }
  return out + "…";
}

// A replay's line: last and best by their words, any other by its number and file name
// (whose bytes are never worded: no held text starts with a figure), with the best score
// its session reached.
std::string ReplayLabel(const ReplayListing& r, int number) {
  std::string score;
  if (r.problem.empty()) score.append(" ").append(std::to_string(r.score)).append("pt.");
  switch (r.kind) {
    case ReplayListing::Kind::Last:
      return "前回" + score;
    case ReplayListing::Kind::Best:
      return "ベスト" + score;
    case ReplayListing::Kind::Kept:
      break;
  }
  const Font font = MenuEntryFont();
  const std::string head = std::to_string(number) + ". ";
  const int room =
      MenuLabelWidth() - MeasureText(font, head).width - MeasureText(font, score).width;
  return head + CutToFit(r.name, font, room) + score;
}

// The pages of replays, kReplaysAPage a page, after those the menu has (one saying there
// are none when there are none).
void AddReplayPages(WindowMenu& menu, GamePagesLinks& links) {
  Form1& form = *links.form;
  std::vector<ReplayListing> list = ListReplays(form.records_folder());
  const int first = static_cast<int>(menu.pages.size());
  const int count =
      std::max<int>(1, (static_cast<int>(list.size()) + kReplaysAPage - 1) / kReplaysAPage);
  int kept = 0;
  for (int page = 0; page < count; ++page) {
    MenuPage p{"リプレイ", {}};
    const size_t from = static_cast<size_t>(page) * kReplaysAPage;
    for (size_t i = from; i < list.size() && i < from + kReplaysAPage; ++i) {
      const ReplayListing& r = list[i];
      if (r.kind == ReplayListing::Kind::Kept) ++kept;
      p.entries.push_back(
          {ReplayLabel(r, kept),
           [r] {
             return r.problem.empty() ? ListedDate(r.written) : std::string("再生できません");
           },
           nullptr,
           [&links, &form, &menu, r] {
             // Only from the title, as practice: a run under way is not cut short.
             if (!form.c.start_box->visible) {
               menu.prompt = "リプレイはタイトルで見られます";
               return;
             }
             // The whole file is read now: a replay damaged past its start is refused here,
             // with what is wrong, and the game goes on.
             const std::string why = r.problem.empty()
                                         ? ReasonWithName(CheckReplayFile(r.path), r.path, r.file)
                                         : r.problem;
             if (!why.empty()) {
               menu.prompt = "再生できません：" + why;
               return;
             }
             links.watch(r.path);
             menu.Hide();
           }});
    }
    if (list.empty()) p.entries.push_back({"まだリプレイがありません", nullptr, nullptr, nullptr});
    if (page + 1 < count) {
      p.entries.push_back(
          {"次のページ", nullptr, nullptr, [&menu, first, page] { menu.Open(first + page + 1); }});
    }
    if (page > 0) {
      p.entries.push_back(
          {"前のページ", nullptr, nullptr, [&menu, first, page] { menu.Open(first + page - 1); }});
    }
    p.entries.push_back({"戻る", nullptr, nullptr, [&menu] { menu.Open(0); }});
    menu.pages.push_back(std::move(p));
  }
}

}  // namespace

void AddGamePages(WindowMenu& menu, GamePagesLinks& links) {
  if (!links.form || !links.recorder) return;
  if (links.watching && links.watching()) {
    // A replay plays: the game's pages are the session's, which stands aside meanwhile.
    if (menu.pages.empty()) return;
    std::vector<MenuEntry>& top = menu.pages[0].entries;
    top.insert(top.empty() ? top.end() : top.end() - 1,
               {"リプレイを止める", nullptr, nullptr, [&links, &menu] {
                  if (links.stop_watching) links.stop_watching();
                  menu.Hide();
                }});
    return;
  }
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
  if (links.watch) AddReplayPages(menu, links);
  if (menu.pages.empty()) return;
  std::vector<MenuEntry>& top = menu.pages[0].entries;
  const auto at = top.empty() ? top.end() : top.end() - 1;
  std::vector<MenuEntry> leads = {
      {"練習", nullptr, nullptr, [&menu, first] { menu.Open(first); }},
      {"ベストラン", nullptr, nullptr, [&menu, first] { menu.Open(first + 1); }},
      {"遊び方", nullptr, nullptr, [&menu, first] { menu.Open(first + 2); }}};
  if (links.watch) {
    leads.push_back({"リプレイ", nullptr, nullptr, [&menu, first] { menu.Open(first + 3); }});
  }
  top.insert(at, leads.begin(), leads.end());
}

}  // namespace v6
