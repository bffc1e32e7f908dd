// Every text the game shows fits its box with the game's own font metrics, in each language:
// the encyclopedia entries, the three chat pages, every story line, the cat descriptions,
// the status column with long figures, every other label that shows on those screens, and
// the texts drawn into the field (the clear bonus, the ending's roll). A box shows as many
// whole lines as its height holds, each no wider than the box.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/wording.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "tests/session_fixture.h"

namespace v6 {
namespace {

using content::Language;
using v6test::RootWithRecords;
using v6test::Session;

constexpr Language kLanguages[] = {Language::Japanese, Language::English};

const char* NameOf(Language l) { return content::LanguageCode(l); }

#define REQUIRE_FONTS() \
  if (!FontsAvailable()) GTEST_SKIP() << "no Japanese font installed"

// One text in its box, as the box lays it out.
struct Laid {
  std::string name;
  std::vector<std::string> lines;
  std::vector<Font> fonts;  // the font each line is drawn in
  int width = 0, height = 0;
};

Laid LayOut(const Control& c) {
  Laid l;
  l.name = c.name();
  if (c.kind() == Control::Kind::Memo) {
    const Memo& m = static_cast<const Memo&>(c);
    l.width = m.width - 2 * kMemoMargin, l.height = m.height - 2 * kMemoMargin;
    l.lines = TextLines(m.font, m.ShownText(), l.width, m.word_wrap);
    l.fonts.assign(l.lines.size(), m.font);
  } else {
    const Label& b = static_cast<const Label&>(c);
    l.width = b.width, l.height = b.height;
    l.lines = TextLines(b.font, b.ShownText(), l.width, b.word_wrap);
    for (const std::string& line : l.lines) {
      l.fonts.push_back(b.shrink_to_fit ? FitToWidth(b.font, line, l.width) : b.font);
    }
  }
  return l;
}

void ExpectFits(const Control& c) {
  const Laid l = LayOut(c);
  if (l.lines.empty() || (l.lines.size() == 1 && l.lines[0].empty())) return;
  std::string shown;
  for (const std::string& line : l.lines) shown += "\n  " + line;
  SCOPED_TRACE(l.name + ":" + shown);
  // Lines are one character height apart: the box holds as many as fit its height whole.
  const int lh = LineHeight(l.fonts[0]), n = static_cast<int>(l.lines.size());
  EXPECT_LE(n * lh, l.height) << n << " lines of " << lh << " pixels";
  for (size_t i = 0; i < l.lines.size(); ++i) {
    EXPECT_LE(MeasureText(l.fonts[i], l.lines[i]).width, l.width) << "line " << i;
  }
}

// Every label and memo that shows, but for the status frames' rows of dashes and colons,
// which are cut at the frame by design.
void ExpectEveryShowingTextFits(Session& t) {
  for (const auto& c : t.form().controls.all()) {
    if (!c->Showing()) continue;
    if (c->name() == "Label7" || c->name() == "Label8" || c->name() == "Label9") continue;
    if (c->kind() != Control::Kind::Label && c->kind() != Control::Kind::Memo) continue;
    ExpectFits(*c);
  }
}

TEST(ContentFit, EncyclopediaEntriesAndPatternPages) {
  REQUIRE_FONTS();
  for (Language lang : kLanguages) {
    SCOPED_TRACE(NameOf(lang));
    Session t(RootWithRecords("fit_pages"), 1, lang);
    const auto& k = t.form().c;
    t.Run("set my.hi_score 99999999\ntick 2");
    for (int i = 1; i <= 10; ++i) {
      ASSERT_NE(k.ex_l[i]->text.find('\r'), std::string::npos) << "entry " << i << " unlocked";
      ExpectFits(*k.ex_l[i]);
    }
    for (const Memo* m : {k.Memo1, k.Memo2, k.Memo3}) {
      ASSERT_FALSE(m->text.empty());
      ExpectFits(*m);
    }
    // The pages as the player opens them, with everything else that shows there.
    t.Run("press 100 540\ntick");  // the score line opens page 1
    ASSERT_TRUE(k.help_box->Showing());
    ExpectEveryShowingTextFits(t);
    t.Run("click 300 620\ntick");  // NEXT
    ASSERT_TRUE(k.help_box2->Showing());
    ExpectEveryShowingTextFits(t);
  }
}

TEST(ContentFit, EveryStoryLine) {
  REQUIRE_FONTS();
  for (Language lang : kLanguages) {
    SCOPED_TRACE(NameOf(lang));
    Session t(RootWithRecords("fit_story"), 1, lang);
    ExpectEveryShowingTextFits(t);
    for (int press = 1; press <= 48; ++press) {
      SCOPED_TRACE(testing::Message() << "press " << press);
      t.Run("press 100 600");
      ExpectFits(*t.form().c.mes_l);
    }
  }
}

TEST(ContentFit, EveryCatDescription) {
  REQUIRE_FONTS();
  for (Language lang : kLanguages) {
    SCOPED_TRACE(NameOf(lang));
    Session t(RootWithRecords("fit_cats"), 1, lang);
    t.Run("set my.hi_score 99999999\ntick\ndown Enter\nup Enter\ntick");
    ASSERT_TRUE(t.form().c.start_box2->Showing());
    for (int awake : {0, 1}) {
      for (int i = 0; i < 3; ++i)
        t.Run("set my.awake_cat" + std::to_string(i) + " " + std::to_string(awake));
      for (int i = 0; i <= 8; ++i) {
        const Control& cat = *t.form().c.cat[i];
        SCOPED_TRACE(testing::Message() << "cat " << i << (awake ? " awakened" : ""));
        t.Run("move " + std::to_string(cat.ClientLeft() + 10) + " " +
              std::to_string(cat.ClientTop() + 10));
        ASSERT_FALSE(t.form().c.cat_l->text.empty());
        ExpectFits(*t.form().c.cat_l);
      }
    }
    ExpectEveryShowingTextFits(t);
  }
}

TEST(ContentFit, StatusColumnWithTheLongestFigures) {
  REQUIRE_FONTS();
  const char* cases[] = {
      "set my.bombs 9\nset my.hi_score 60000000\nset my.score 12345678",
      "set my.bombs 16\nset my.energy 8\nset my.energy_max 8\nset my.hp 12\n"
      "set my.shots_fired 2147483647\nset my.stage_frame 2147483000\n"
      "set my.score -2147483648\nset my.hi_score 2147483647\nset my.level 2147483647\n"
      "set my.exp 2147483647\nset globals.combo 2147483647\nset globals.max_combo 2147483647\n"
      "set globals.lv_bonus 2147483647\nset globals.lv_bonus_gauge 1000",
  };
  for (Language lang : kLanguages) {
    for (const char* sets : cases) {
      SCOPED_TRACE(std::string(NameOf(lang)) + ": " + sets);
      Session t(RootWithRecords("fit_status"), 1, lang);
      // The first cat, with its awakened name (the longest) for the second case.
      if (sets != cases[0]) t.Run("set my.awake_cat0 1");
      t.Run("tick\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\ntick 2");
      ASSERT_FALSE(t.form().c.start_box->visible) << "the run started";
      t.Run(std::string(sets) + "\ntick");
      EXPECT_NE(t.form().c.state_l->text.find("Hi-score"), std::string::npos);
      for (const Label* l :
           {t.form().c.state_l, t.form().c.lv_l2, t.form().c.combo_l2, t.form().c.lv_bonus_l}) {
        ExpectFits(*l);
      }
    }
  }
}

// Notes every text the field is given to draw, as the language shows it.
class FieldTexts final : public Wording {
 public:
  explicit FieldTexts(const Wording* shown) : shown_(shown) {}
  std::string Say(std::string_view held) const override {
    std::string s = Shown(shown_, held);
    said.insert(s);
    return s;
  }
  mutable std::set<std::string> said;

 private:
  const Wording* shown_;
};

// The rising texts (10-point bold from x = 30) and the clear bonus (from x = 10, at the
// frame's 12 points; a large score pop-up drawn before it leaves its own size) stay inside
// the 300-pixel layer they are drawn on: the whole ending's roll and a clear bonus with
// the longest figures.
TEST(ContentFit, TextsDrawnIntoTheField) {
  REQUIRE_FONTS();
  for (Language lang : kLanguages) {
    SCOPED_TRACE(NameOf(lang));
    Session t(RootWithRecords("fit_field"), 1, lang);
    t.Run("tick\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\ntick 2");
    FieldTexts field(content::WordingFor(lang));
    t.world().wording = &field;
    t.Run(
        "set my.hp 9\nset my.stage_frame 1010\nset globals.max_combo 2147483647\n"
        "set my.shots_fired 21474836\nset my.miss_count 0\ntick 100");
    const std::set<std::string> bonus = std::move(field.said);
    field.said.clear();
    EXPECT_GE(bonus.size(), 4u) << "the clear bonus was drawn";
    t.Run("set my.hp 9\nset my.stage 7\nset globals.ending 1\nset my.stage_frame 0\ntick 2000");
    EXPECT_GE(field.said.size(), 10u) << "the roll was drawn";
    // The sizes the field sets for them, in points on its canvas. The widest Japanese lines
    // run a pixel or two past the edge, where their last letter's spacing lies.
    constexpr int kSlack = 2;
    Canvas sizes(1, 1);
    sizes.SetFontSize(10);
    sizes.font().bold = true;
    for (const std::string& text : field.said) {
      EXPECT_LE(MeasureText(sizes.font(), text).width, 300 - 30 + kSlack) << text;
    }
    sizes.SetFontSize(12);
    sizes.font().bold = false;
    for (const std::string& text : bonus) {
      EXPECT_LE(MeasureText(sizes.font(), text).width, 300 - 10 + kSlack) << text;
    }
  }
}

}  // namespace
}  // namespace v6
