// The headless host: a virtual clock, a script of commands, an event log of sounds,
// music and message boxes, and the state dump and screenshots on request.
#include "app/headless.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/field_look.h"
#include "app/replay_file.h"
#include "app/replay_record.h"
#include "app/state_names.h"
#include "platform/image_io.h"
#include "platform/line_file.h"
#include "platform/os.h"

namespace v6 {
namespace {

// Line breaks in logged texts are written as the two characters \r.
std::string LogText(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\r')
      out += "\\r";
    else if (ch == '\n')
      out += "\\n";
    else
      out += ch;
  }
  return out;
}

struct Answer {
  std::string reply;  // ok, yes or no
  int ticks = 0;
};

class HeadlessHost final : public HostServices {
 public:
  explicit HeadlessHost(std::ostream* log) : log_(log) {}

  // The client takes the events (the recorder in front of the form); the form is told
  // which ticks nobody sees.
  void SetClient(WindowClient* client, Form1* form) {
    client_ = client;
    form_ = form;
  }
  int64_t ticks() const { return ticks_; }
  const std::string& caption() const { return caption_; }
  std::deque<Answer>& answers() { return answers_; }

  void Log(const std::string& line) {
    if (log_) *log_ << ticks_ << ' ' << line << '\n' << std::flush;
  }

  // One timer tick: the clock first advances by the interval and one millisecond. A tick
  // that no command can follow before the next one (all but the last of `tick N`) is not
  // seen: its frame draws nothing. Ticks run while a box is open keep the tick's setting.
  void Tick(bool seen = true) {
    form_->SetUnseen(!seen || nothing_more_seen_);
    TickInside();
    form_->SetUnseen(false);
  }
  void TickInside() {
    now_ += interval_ + 1;
    ++ticks_;
    client_->OnTimer();
  }

  // From now on nothing looks at the picture (the rest of the script takes no screenshot):
  // every tick is one nobody sees.
  void SeeNothingMore() { nothing_more_seen_ = true; }

  int64_t NowMs() override { return now_; }
  int64_t now() const { return now_; }
  void SetCaption(const std::string& utf8) override { caption_ = utf8; }
  void SetTimerInterval(int ms) override { interval_ = ms; }
  void Repaint() override {}

  ModalReply ShowModal(const ModalBox& box) override {
    const bool question = box.kind == ModalBox::Kind::YesNo;
    Answer a{question ? "no" : "ok", 0};
    if (!answers_.empty()) {
      a = answers_.front();
      answers_.pop_front();
    }
    ModalReply reply = ModalReply::Ok;
    if (question) {
      reply = a.reply == "no" ? ModalReply::No : ModalReply::Yes;
      a.reply = reply == ModalReply::No ? "no" : "yes";
    } else {
      a.reply = "ok";
    }
    Log("box " + LogText(Shown(box.wording, box.text)) + " -> " + a.reply);
    for (int i = 0; i < a.ticks; ++i) TickInside();
    return reply;
  }

 private:
  std::ostream* log_;
  WindowClient* client_ = nullptr;
  Form1* form_ = nullptr;
  int64_t now_ = 0;
  int interval_ = kStartTimerInterval;
  int64_t ticks_ = 0;
  std::string caption_ = kStartCaption;
  std::deque<Answer> answers_;
  bool nothing_more_seen_ = false;
};

// Sounds and music go to the event log; nothing is mixed.
class LoggedSound final : public Sound {
 public:
  explicit LoggedSound(HeadlessHost& host) : host_(host) {}
  void PlaySound(int slot, const std::string& name) override {
    host_.Log("sound " + std::to_string(slot) + " " + name);
  }
  void PlayMusic(const std::string& name) override { host_.Log("music " + name); }

 private:
  HeadlessHost& host_;
};

bool ParseKey(const std::string& word, int& key) {
  static const struct {
    const char* name;
    int code;
  } kKeys[] = {{"Enter", vk::Enter}, {"Space", vk::Space}, {"Left", vk::Left},
               {"Up", vk::Up},       {"Right", vk::Right}, {"Down", vk::Down},
               {"C", vk::C},         {"X", vk::X},         {"Z", vk::Z}};
  for (const auto& k : kKeys) {
    if (word == k.name) {
      key = k.code;
      return true;
    }
  }
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || v < 0 || v > 255) return false;
  key = static_cast<int>(v);
  return true;
}

// A whole decimal number of 64 bits; one with anything after its digits, or too large for
// 64 bits, is no number.
bool ParseInt(const std::string& word, int64_t& v) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtoll(word.c_str(), &end, 10);
  return *end == '\0' && errno != ERANGE;
}

bool WriteText(const std::string& path, const std::string& text) {
  if (path == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(FsPath(path), std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The client area as the window would show it: the form's picture, and over its field the
// banner when the looks have it on (with the keys where they lie by default).
Bitmap Screenshot(Form1& form, const LookChoices& look) {
  Canvas area(kClientWidth, kClientHeight);
  form.Paint(area);
  if (look.banners) {
    const DisplaySettings keys;
    PaintBanner(area, FieldBanner(form, [&keys](int vk) { return GameKeyName(keys, vk); }),
                form.world.wording);
  }
  return std::as_const(area).bitmap();
}

struct Command {
  int64_t line = 0;
  std::vector<std::string> words;
};

// The largest script read: as large as the longest replay, the session it would drive.
constexpr uint64_t kMaxScriptBytes = kMaxReplayBytes;

// Runs one command; false with a message for a command that cannot be understood.
// Input and the close go through `client`, the recorder in front of the form.
bool Run(const Command& cmd, HeadlessHost& host, ReplayRecorder& client, Form1& form,
         LookChoices& look, bool& closed, std::string& error) {
  const auto& w = cmd.words;
  const std::string& op = w[0];
  const auto arg = [&](size_t i) -> std::string { return i < w.size() ? w[i] : ""; };
  int64_t n = 0;
  int key = 0;
  if (op == "tick") {
    n = 1;
    if (w.size() > 1 && (!ParseInt(w[1], n) || n < 0)) return error = "bad tick count", false;
    for (int64_t i = 0; i < n; ++i) host.Tick(i == n - 1);
  } else if (op == "down" || op == "up") {
    if (!ParseKey(arg(1), key)) return error = "unknown key " + arg(1), false;
    if (op == "down")
      client.OnKeyDown(key);
    else
      client.OnKeyUp(key);
  } else if (op == "press" || op == "click" || op == "move") {
    int64_t x = 0, y = 0;
    if (!ParseInt(arg(1), x) || !ParseInt(arg(2), y)) return error = "bad coordinates", false;
    if (op == "move") {
      client.OnMouseMove(static_cast<int>(x), static_cast<int>(y));
    } else if (op == "click") {
      client.OnMouseDown(static_cast<int>(x), static_cast<int>(y), MouseButton::Left);
      client.OnMouseUp(static_cast<int>(x), static_cast<int>(y), MouseButton::Left);
    } else {
      const std::string b = w.size() > 3 ? w[3] : "left";
      MouseButton button = MouseButton::Left;
      if (b == "right")
        button = MouseButton::Right;
      else if (b == "middle")
        button = MouseButton::Middle;
      else if (b != "left")
        return error = "unknown button " + b, false;
      client.OnMouseDown(static_cast<int>(x), static_cast<int>(y), button);
    }
  } else if (op == "answer") {
    Answer a{arg(1), 0};
    if (a.reply != "ok" && a.reply != "yes" && a.reply != "no") return error = "bad answer", false;
    if (w.size() > 2 && (!ParseInt(w[2], n) || n < 0)) return error = "bad answer ticks", false;
    a.ticks = static_cast<int>(n);
    host.answers().push_back(a);
  } else if (op == "set") {
    const StateName* s = FindStateName(arg(1));
    if (!s) return error = "unknown state name " + arg(1), false;
    if (!ParseInt(arg(2), n)) return error = "bad value " + arg(2), false;
    if (std::string why = RefusedSet(arg(1), n); !why.empty()) return error = why, false;
    client.NoteSet(arg(1), n);
    s->set(form, n);
  } else if (op == "dump") {
    if (!WriteText(arg(1), DumpState(form, host.caption())))
      return error = "cannot write " + arg(1), false;
  } else if (op == "look") {
    // Only what is drawn: no replay keeps it, as no state depends on it.
    if (!SetLookChoice(look, arg(1), arg(2), &error)) return false;
    ApplyLook(form.world, look);
  } else if (op == "shot") {
    if (!WriteFile(arg(1), EncodePng(Screenshot(form, look))))
      return error = "cannot write " + arg(1), false;
  } else if (op == "close") {
    client.OnClose();
    client.OnDestroy();
    closed = true;
  } else {
    return error = "unknown command " + op, false;
  }
  return true;
}

}  // namespace

struct HeadlessSession::Impl {
  // The session is recorded: the recorder stands between the host and the form, and
  // keeps the replay beside the records when the session closes.
  Impl(FormOptions options, std::ostream* log)
      : host(log),
        sound(host),
        recorder(host),
        form(recorder, sound, WithStore(std::move(options))) {
    recorder.SetForm(&form);
    host.SetClient(&recorder, &form);
    // Nothing shows the field between screenshots: it is enlarged when one is taken.
    form.world.enlarge_on_demand = true;
  }
  FormOptions WithStore(FormOptions options) {
    options.records = &recorder;
    return options;
  }
  HeadlessHost host;
  LoggedSound sound;
  ReplayRecorder recorder;
  Form1 form;
  bool started = false;
  bool closed = false;
  LookChoices look;  // as the script's `look` lines chose, for its screenshots
  int32_t practice_stage = -1;
  uint32_t practice_cat = 0;
};

HeadlessSession::HeadlessSession(FormOptions options, std::ostream* log)
    : impl_(std::make_unique<Impl>(std::move(options), log)) {}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::Start() {
  if (impl_->started) return;
  impl_->started = true;
  impl_->form.FormCreate();
  if (impl_->practice_stage >= 0) {
    impl_->recorder.StartPractice(impl_->practice_stage, impl_->practice_cat);
  }
}

void HeadlessSession::PracticeAtStart(int32_t stage, uint32_t cat) {
  impl_->practice_stage = stage;
  impl_->practice_cat = cat;
}

bool HeadlessSession::Run(const std::string& line, std::string* error) {
  std::istringstream ss(line);
  Command c;
  for (std::string w; ss >> w;) c.words.push_back(w);
  if (c.words.empty() || c.words[0][0] == '#' || impl_->closed) return true;
  if (!impl_->started && c.words[0] != "answer") Start();
  std::string e;
  const bool ok =
      v6::Run(c, impl_->host, impl_->recorder, impl_->form, impl_->look, impl_->closed, e);
  if (!ok && error) *error = e;
  return ok;
}

void HeadlessSession::SeeNothingMore() { impl_->host.SeeNothingMore(); }
Bitmap HeadlessSession::Shot() { return Screenshot(impl_->form, impl_->look); }
bool HeadlessSession::closed() const { return impl_->closed; }
Form1& HeadlessSession::form() { return impl_->form; }
const std::string& HeadlessSession::caption() const { return impl_->host.caption(); }
int64_t HeadlessSession::ticks() const { return impl_->host.ticks(); }
int64_t HeadlessSession::now_ms() const { return impl_->host.now(); }

// The number of the script file's last line that takes a screenshot (0 when none does), read
// a line at a time; INT64_MAX when the file cannot be read through.
static int64_t LastScreenshotLine(const std::string& path) {
  LineFile file;
  if (!file.Open(path, kMaxScriptBytes, nullptr)) return INT64_MAX;
  int64_t last = 0;
  for (std::string line; file.Next(line);) {
    std::istringstream words(line);
    std::string op;
    if (words >> op && op == "shot") last = file.number();
  }
  return file.error().empty() ? last : INT64_MAX;
}

int RunHeadless(const HeadlessOptions& options) {
  // Read a line at a time as it runs, from a plain file only (or standard input when named
  // "-"): a pipe or device in place of the script is refused, and however long the script,
  // only its current line is held.
  LineFile script;
  std::string error;
  if (options.script == "-") {
    script.OpenStandardInput();
  } else if (!script.Open(options.script, kMaxScriptBytes, &error)) {
    std::cerr << "valkana6: script " << error << '\n';
    return 2;
  }
  std::ofstream log_file;
  if (!options.log.empty()) {
    log_file.open(FsPath(options.log), std::ios::binary);
    if (!log_file) {
      std::cerr << "valkana6: cannot write log " << options.log << '\n';
      return 2;
    }
  }
  HeadlessSession session(options.form, options.log.empty() ? nullptr : &log_file);
  session.PracticeAtStart(options.practice_stage, options.practice_cat);
  // Past the script's last screenshot nothing looks at the picture, and no frame needs
  // drawing: a script file is looked through first for the line of its last `shot`.
  const int64_t last_shot = options.script == "-" ? INT64_MAX : LastScreenshotLine(options.script);
  for (std::string line; !session.closed() && script.Next(line);) {
    if (script.number() > last_shot) session.SeeNothingMore();
    if (!session.Run(line, &error)) {
      std::cerr << "valkana6: script line " << script.number() << ": " << error << '\n';
      return 2;
    }
  }
  if (!script.error().empty()) {
    std::cerr << "valkana6: script " << script.error() << '\n';
    return 2;
  }
  // The end of the script is a close request too.
  session.Run("close");
  return 0;
}

}  // namespace v6
