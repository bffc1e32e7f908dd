// The game's main window: its controls, the start-up and shut-down steps, the one timer
// with the title animation, the frame gate and the once-a-second retune, and the title's
// score line and unlocks. Keys, the cat panel and the status column live in their own
// files but are handlers of this same form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "content/wording.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "records/best_runs.h"
#include "records/records.h"
#include "sim/field.h"
#include "sim/shell.h"
#include "sim/world.h"

namespace v6 {

// Where the form's records come from and go: the record files, unless a replay recorder
// (which notes what the files gave) or a replay player (which gives it back) stands between.
class RecordStore {
 public:
  virtual ~RecordStore() = default;
  // The folder the records of a program folder are kept in.
  virtual std::string Folder(const std::string& program_root) {
    return files_.Folder(program_root);
  }
  virtual std::optional<std::string> Load(const std::string& folder, tmy& my, NameTable& names) {
    return files_.Load(folder, my, names);
  }
  virtual std::optional<std::string> Save(const std::string& folder, const tmy& my) {
    return files_.Save(folder, my);
  }
  // What a finished run leaves beside the record file: the stage it reached, and its line
  // in the table of best runs (practice runs in their own). Nothing the game shows comes of
  // it: a problem is said on the terminal.
  virtual void KeepRun(const std::string& folder, const BestRun& run, int32_t reached);

 private:
  RecordFiles files_;
};

struct FormOptions {
  std::string root;                // the program folder: cg/, dat/ and the record text
  std::optional<uint32_t> seed;    // the random generator's start; the time of day if unset
  RecordStore* records = nullptr;  // null: the record files themselves
  // The language the texts are shown in; the game holds them in Japanese whatever it is.
  content::Language language = content::Language::Japanese;
};

// The caption the window is created with.
inline constexpr char kStartCaption[] = "ヴァルカナ6 ver1.3";
// The timer's interval at creation.
inline constexpr int kStartTimerInterval = 50;
// The frame clock: at most one frame every 60 ms, a retune every second.
inline constexpr int64_t kFrameStepMs = 60;
inline constexpr int64_t kRetunePeriodMs = 1000;

class Form1 final : public WindowClient, public Shell {
 public:
  Form1(HostServices& host, Sound& sound, FormOptions options);

  // The window's handlers.
  void FormCreate();
  // The pictures FormCreate reads whatever the seed (see platform/early_files.h).
  static std::vector<std::string> StartPictures(const std::string& root);
  void Timer1Timer();
  void FormClose();
  // Writes the record file and the record text; a failure is shown in a box.
  void SaveAndReport();
  void FormDestroy();
  void FormKeyDown(int key);
  void FormKeyUp(int key);

  // The five sound operations; every sound of the game goes through them.
  void PlaySound1(const std::string& name) { sound_.PlaySound(1, name); }
  void PlaySound2(const std::string& name) { sound_.PlaySound(2, name); }
  void PlaySound3(const std::string& name) { sound_.PlaySound(3, name); }
  void PlaySound4(const std::string& name) { sound_.PlaySound(4, name); }
  void PlayMusic(const std::string& name) { sound_.PlayMusic(name); }

  // Refreshes the status column and runs one frame; nothing while the title shows.
  void UpdateStatus();

  // The cat panel: the choice of a cat (0..8; others do nothing), its description, the
  // reset of the run state that starts a run and the loading of the run's sprites.
  void SelectCat(uint32_t i);
  void ShowCatInfo(uint32_t i);
  void StartRun();
  void LoadCatSprites();
  void LoadEnemySprites();
  // The cat panel opens from the title (START or Enter).
  void OpenCatPanel();
  // The cat panel's background picture decoded (when it is not yet), or let go.
  void ShowCatBackground(bool shown);
  // Whether a best score opens the cat panel's cat 0..8.
  static bool CatUnlocked(int32_t hi_score, uint32_t cat);

  // A practice run: the run starts as the cat panel starts one with cat `cat`, then at the
  // start of stage `stage` (0..6). From then on the session is practice: the record file is
  // never written, the run's line goes to the practice table, and X after the run's end
  // starts the same practice again from the records as they were. The caller checks that
  // the stage was reached and the cat is there; a replay plays it back as it was recorded.
  void StartPractice(int32_t stage, uint32_t cat);
  bool practising() const { return practice_stage_ >= 0; }
  int32_t practice_stage() const { return practice_stage_; }

  // WindowClient
  void OnTimer() override { Timer1Timer(); }
  void OnKeyDown(int vk) override { FormKeyDown(vk); }
  void OnKeyUp(int vk) override { FormKeyUp(vk); }
  void OnMouseDown(int x, int y, MouseButton b) override { controls.MouseDown(x, y, b); }
  void OnMouseUp(int x, int y, MouseButton b) override { controls.MouseUp(x, y, b); }
  void OnMouseMove(int x, int y) override { controls.MouseMove(x, y); }
  void OnClose() override { FormClose(); }
  void OnDestroy() override { FormDestroy(); }
  void Paint(Canvas& client) override {
    CatchUpField(world);
    controls.Paint(client);
  }
  void PaintChanges(Canvas& client, std::vector<Rect>& changed) override {
    CatchUpField(world);
    controls.PaintChanges(client, &changed);
  }
  // The play field, while nothing lies over it, goes from its enlarged picture (cg2)
  // straight into the window, not through the client area.
  bool PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) override;
  void Invalidate() override { controls.Invalidate(); }
  // For ticks that nobody sees (a headless host's ticks that no command can follow, every
  // tick of a replay being verified): the field and the title's flashes make every move and
  // random draw but write no pixel. Only what a later frame draws over is left out, so the
  // next tick that is seen shows the same picture.
  void SetUnseen(bool unseen);
  // Start on a gamepad: Enter while the title (and the cat panel inside it) shows, so it
  // opens the panel and chooses the cat; Space in a run, so it pauses.
  int PadStartKey() override { return c.start_box->visible ? vk::Enter : vk::Space; }

  // Shell
  void Repaint() override { host_.Repaint(); }
  void ShowMessage(const std::string& text) override;
  void SetLvBonusGaugeMax(int32_t max) override;
  // A run's end: its line in the table of best runs, then the records written.
  void RunEnded() override;

  const std::string& root() const { return options_.root; }
  // Shows every text in `language` from the next repaint on; nothing the game holds changes.
  void SetLanguage(content::Language language);
  content::Language language() const { return options_.language; }
  const Wording* wording() const { return content::WordingFor(options_.language); }
  // Where the records are kept (known once start-up has run).
  const std::string& records_folder() const { return records_root_; }
  // The seed the random generator started from at start-up.
  uint32_t start_seed() const { return start_seed_; }

  World world;
  ControlTree controls;
  NameTable names;

  // The frame clock and the title's counters.
  int64_t next_frame = 0;
  int64_t next_second = 0;
  int32_t frame_count = 0;
  int32_t timer_interval = 0;
  int32_t title_frame = 0;
  int32_t cat_cursor = 0;
  int32_t story_page = 0;

  // The controls the handlers use, by their layout names.
  struct Controls {
    ImageControl *cg2, *cg, *bak, *bak2;
    std::array<ImageControl*, 4> title_bak;
    Panel *start_box, *start_box2, *help_box, *help_box2, *help_box3, *help_box4, *help_box5;
    ImageControl *title_cg, *title_Cg2, *Image4, *Image5, *Image6;
    Label *Label1, *Label2, *Label3, *Label4, *Label16, *score_l, *mes_l;
    Label *state_l, *lv_l2, *combo_l2, *lv_bonus_l, *moji_l, *cat_l, *sel_cat_l;
    Gauge *lv_l, *combo_l, *lv_bonus_l2;
    std::array<ImageControl*, 9> cat;     // cat0 .. cat8
    std::array<ImageControl*, 11> ex_cg;  // [1..10]: Image1..Image3, ex_cg4..ex_cg10
    std::array<Label*, 11> ex_l;          // [1..10]
    std::array<Label*, 4> ex_p;           // [1..3]
    Label *Label10, *Label12, *Label13, *Label14;
    Memo *Memo1, *Memo2, *Memo3;
  } c{};

 private:
  void BuildLayout();
  void ConnectCatPanel();
  void ConnectScreens();
  void NextStoryLine();
  void OpenPattern(Panel* page, int32_t& flag, const char* message);
  void ResetRecords();
  void AnimateTitle();
  void PlaceCatCursor();
  void ApplyTitleTexts();
  void LoadTitlePictures();
  // The run under way, if any, into the table of best runs (once per run).
  void KeepRunLine();
  void NoteRunCombo();

  HostServices& host_;
  Sound& sound_;
  FormOptions options_;
  // Where the records are read and written: the program folder until start-up finds that
  // it cannot be written, then the user's data folder.
  std::string records_root_;
  uint32_t start_seed_ = 0;
  bool unseen_ = false;  // the tick running is one nobody sees
  // Practice: the stage and cat it starts with (-1: the session is no practice), and the
  // records as they were before the first practice run.
  int32_t practice_stage_ = -1;
  uint32_t practice_cat_ = 0;
  tmy practice_records_;
  tmy loaded_records_;  // the records as start-up read them
  // The run under way: whether it has yet to go into the table, and its highest combo over
  // the stages before this one.
  bool run_open_ = false;
  int32_t run_combo_ = 0;
  RecordStore files_;  // the record files, when no other store was given
  RecordStore& records_;
};

}  // namespace v6
