// The main window's life: start-up in its fixed order, the timer tick, close and destroy.
#include "app/form.h"

#include <algorithm>
#include <ctime>

#include "content/prose.h"
#include "platform/early_files.h"
#include "platform/image_io.h"
#include "platform/os.h"
#include "sim/field.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// The title's flash box: the animation's canvas is cleared over its top 154 rows.
constexpr int kTitleBoxSize = 154;

uint32_t SeedFromClock() {
  const TimeOfDay now = LocalTimeOfDay();
  return Random::SeedFromTimeOfDay(now.hour, now.minute, now.second, now.millisecond);
}

// Loads a picture file into an image control; the error's text on failure.
std::optional<std::string> LoadPicture(ImageControl& im, const std::string& root,
                                       const std::string& file) {
  const std::string path = root + "/cg/" + file;
  // The title's pictures may have been decoded already, while the window opened.
  std::optional<ImageResult> early = TakeEarlyPicture(path);
  ImageResult r = early ? std::move(*early) : LoadImageFile(path);
  if (!r.ok) return r.error;
  im.canvas.SetSize(r.bitmap.Width(), r.bitmap.Height());
  im.canvas.bitmap() = std::move(r.bitmap);
  im.picture = file;
  return std::nullopt;
}

// The title's flash image i (0..3).
std::string FlashPicture(int i) {
  std::string name = "r";
  name += std::to_string(i + 1);
  name += ".jpg";
  return name;
}

}  // namespace

Form1::Form1(HostServices& host, Sound& sound, FormOptions options)
    : host_(host),
      sound_(sound),
      options_(std::move(options)),
      records_root_(options_.root),
      records_(options_.records ? *options_.records : files_) {
  world.sound = &sound_;
  world.shell = this;
  BuildLayout();
  ConnectCatPanel();
  ConnectScreens();
  SetLanguage(options_.language);
}

void Form1::SetLanguage(content::Language language) {
  options_.language = language;
  controls.SetWording(wording());
  world.wording = wording();
}

bool Form1::PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) {
  const ImageControl& field = *c.cg2;
  if (!field.Showing() || field.stretch || !controls.NothingOver(field)) {
    PaintChanges(client, changed);
    return false;
  }
  // A field kept whole goes to the window from there, enlarged on the way, while cg2 has not
  // caught up with it: the frame itself copies nothing.
  const bool kept = world.keep_shown_field && world.field_behind && &field.Shown() == &world.cg2;
  if (!kept) CatchUpField(world);
  controls.PaintChanges(client, &changed, &field);
  const int left = field.ClientLeft(), top = field.ClientTop();
  const Bitmap& shown = field.Shown().bitmap();
  const Rect place{std::max(left, 0), std::max(top, 0),
                   std::min({left + field.width, left + shown.Width(), client.Width()}),
                   std::min({top + field.height, top + shown.Height(), client.Height()})};
  if (kept) {
    *direct = DirectPicture{place, &world.shown_field, left, top, world.shown_field_version, true};
  } else {
    *direct = DirectPicture{place, &shown, left, top, field.Shown().version()};
  }
  return true;
}

void Form1::ShowMessage(const std::string& text) {
  ModalBox box;
  box.kind = ModalBox::Kind::Ok;
  box.caption = "valkana6";
  box.text = text;
  box.wording = wording();
  host_.ShowModal(box);
}

void Form1::FormCreate() {
  sound_.OpenWaves();
  start_seed_ = options_.seed ? *options_.seed : SeedFromClock();
  world.rng.set_seed(start_seed_);
  records_root_ = records_.Folder(options_.root);
  if (auto err = records_.Load(records_root_, world.my, names)) ShowMessage(*err);
  loaded_records_ = world.my;
  sound_.SetMidiDevice();
  controls.root().colour = 0;
  c.start_box->SetPos(0, 0);
  c.start_box2->SetPos(0, 0);
  for (Panel* p : {c.help_box4, c.help_box3, c.help_box2, c.help_box5}) p->SetPos(12, 8);
  world.cg.SetSize(450, 600);
  world.cg2.SetSize(450, 600);
  for (Picture& p : world.sprites) p = Picture{};  // slots 0..49 and 51 start empty
  PlayMusic("teon.mid");
  StartStreaks(world);
  LoadTitlePictures();
  world.bak.SetSize(300, 400);
  world.bak2.SetSize(300, 400);
  // The two layers hold little each frame: they are cleared and merged only where inked.
  world.bak.TrackInk();
  world.bak2.TrackInk();
}

// The four flash images, which the window's start-up decodes while SDL's video starts (the
// title picture is chosen at random after the seed, and read as the form starts).
std::vector<std::string> Form1::StartPictures(const std::string& root) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(root + "/cg/" + FlashPicture(i));
  return paths;
}

// The four flash images, then one of the eleven title pictures at random. A picture that
// cannot be read is reported once and start-up goes on with an empty image.
void Form1::LoadTitlePictures() {
  std::optional<std::string> first_error;
  for (int i = 0; i < 4; ++i) {
    auto err = LoadPicture(*c.title_bak[i], options_.root, FlashPicture(i));
    if (err && !first_error) first_error = err;
  }
  const std::string pick = std::to_string(world.R(11)) + ".jpg";
  auto err = LoadPicture(*c.title_Cg2, options_.root, pick);
  if (err && !first_error) first_error = err;
  if (first_error) ShowMessage(*first_error);
}

void Form1::Timer1Timer() {
  if (c.start_box->visible) AnimateTitle();
  if (c.start_box2->visible) PlaceCatCursor();

  if (host_.NowMs() > next_frame) {
    next_frame = host_.NowMs() + kFrameStepMs;
    if (!world.paused) UpdateStatus();
    frame_count = Add32(frame_count, 1);
  }

  if (host_.NowMs() > next_second) {
    next_second = host_.NowMs() + kRetunePeriodMs;
    const int32_t n = frame_count;
    // In 32 bits that wrap, as the game's counters do: a test's `set` may start them anywhere.
    if (n <= 12) timer_interval = Sub32(timer_interval, 1);
    if (n >= 14) timer_interval = Add32(timer_interval, Sub32(n, 13));
    if (timer_interval < 60) timer_interval = 60;
    host_.SetCaption("Flm:" + std::to_string(n) +
                     "/sec Interval:" + std::to_string(timer_interval));
    frame_count = 0;
    host_.SetTimerInterval(timer_interval);
  }

  if (c.start_box->visible) ApplyTitleTexts();
}

void Form1::SetUnseen(bool unseen) {
  SetFieldUnseen(world, unseen);
  unseen_ = unseen;
}

void Form1::AnimateTitle() {
  Canvas& canvas = c.title_cg->canvas;
  // Each tick blacks the title's box and may put one flash image in it: when the flash
  // images fit inside the box, every tick draws the whole of what shows, and a tick nobody
  // sees need not draw. Larger pictures (another program folder's) leave parts of
  // themselves below the box, so those ticks still draw.
  bool fit = true;
  for (const ImageControl* flash : c.title_bak) {
    fit = fit && flash->canvas.Width() <= kTitleBoxSize && flash->canvas.Height() <= kTitleBoxSize;
  }
  canvas.SetBlind(unseen_ && fit);
  canvas.SetBrushColour(0x000000);
  canvas.Rectangle(-1, -1, 456, kTitleBoxSize);
  title_frame = Add32(title_frame, 1);
  if (title_frame > 999) title_frame = 0;
  // Which flash image each value of the counter shows; 54 starts the cycle again.
  static constexpr int kFlashes[4][9] = {
      {7, 14, 21, 27, 37, 39, 46, 50, 0},
      {4, 8, 16, 22, 29, 36, 40, 45, 53},
      {2, 11, 18, 24, 31, 34, 43, 47, 0},
      {3, 12, 19, 25, 33, 38, 42, 48, 0},
  };
  if (title_frame == 54) {
    title_frame = 0;
    return;
  }
  for (int image = 0; image < 4; ++image) {
    for (int value : kFlashes[image]) {
      if (value != 0 && value == title_frame) {
        if (canvas.Blind()) return;
        Picture pic;
        pic.bitmap = c.title_bak[image]->canvas.bitmap();
        canvas.Draw(0, 0, pic);
        return;
      }
    }
  }
}

void Form1::PlaceCatCursor() {
  static constexpr int kLeft[9] = {168, 300, 432, 168, 300, 432, 432, 300, 168};
  static constexpr int kTop[9] = {188, 188, 188, 264, 264, 264, 112, 112, 112};
  if (cat_cursor >= 0 && cat_cursor <= 8) c.sel_cat_l->SetPos(kLeft[cat_cursor], kTop[cat_cursor]);
  c.sel_cat_l->visible = !c.sel_cat_l->visible;
}

void Form1::ApplyTitleTexts() {
  const tmy& my = world.my;
  c.score_l->text = "前スコア：" + std::to_string(my.score) + "pt. / 最高スコア：" +
                    std::to_string(my.hi_score) + "pt.\r最高コンボ：" +
                    std::to_string(my.best_combo) + "Combo / プレイ回数：" +
                    std::to_string(my.play_count) + "回";

  // The encyclopedia entries, each unlocked by a best score strictly above its line.
  struct Entry {
    int32_t above;
    const char* name;
    bool always_named;  // the first three keep their name and picture while locked
  };
  static constexpr Entry kEntries[11] = {
      {0, "", false},
      {5000, "ゼロ", true},
      {10000, "サテライト", true},
      {50000, "偵察機アイ", true},
      {100000, "遺跡像ダクラ", false},
      {200000, "怪鳥リン", false},
      {300000, "落ちる白猫", false},
      {400000, "マークＸ", false},
      {500000, "サテライト２", false},
      {1000000, "量産型ハジメロボ", false},
      {2000000, "ＭＯＧＵＲＡ", false},
  };
  const int32_t h = my.hi_score;
  for (int i = 1; i <= 10; ++i) {
    const Entry& e = kEntries[i];
    const bool met = h > e.above;
    if (met) {
      c.ex_l[i]->text = std::string(e.name) + "\r" + std::string(content::CreatureDescription(i));
    } else {
      c.ex_l[i]->text = e.always_named ? e.name : "";
    }
    if (!e.always_named) c.ex_cg[i]->visible = met;
  }
  c.ex_p[1]->visible = h > 700000;
  c.ex_p[2]->visible = h > 800000;
  c.ex_p[3]->visible = h > 7000000;
  // Cats 7 and 8 also need the cat before them, which their higher lines already imply.
  for (uint32_t i = 3; i <= 8; ++i) c.cat[i]->visible = CatUnlocked(h, i);
}

bool Form1::CatUnlocked(int32_t hi_score, uint32_t cat) {
  // The best score each cat needs, strictly above; cats 0, 1 and 2 are there from the start.
  static constexpr int32_t kAbove[9] = {0,       0,       0,        500000,  1000000,
                                        3000000, 5000000, 10000000, 50000000};
  if (cat > 8) return false;
  return cat <= 2 || hi_score > kAbove[cat];
}

void Form1::SaveAndReport() {
  // A practice run leaves the record file as it was.
  if (practising()) return;
  if (auto err = records_.Save(records_root_, world.my)) ShowMessage(*err);
}

void Form1::RunEnded() {
  KeepRunLine();
  SaveAndReport();
}

void Form1::FormClose() {
  KeepRunLine();
  SaveAndReport();
}

void Form1::FormDestroy() {
  for (int i = 0; i < 50; ++i) world.sprites[i] = Picture{};
  sound_.FreeMidi();
  world.sprites[kCatSprite] = Picture{};
  sound_.FreeWaves();
}

}  // namespace v6
