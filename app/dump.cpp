// The JSON state dump that tests and tools read. Its keys and their order are fixed.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/form.h"
#include "app/headless.h"
#include "app/state_names.h"

namespace v6 {
namespace {

// Appends `s` as a JSON string.
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    // Plain characters go in by the run.
    size_t plain = i;
    // The cast matters where char is signed: the bytes of Japanese UTF-8 text are 0x80 and up,
    // would compare as negative, and would be escaped one by one instead of copied.
    while (plain < s.size() && static_cast<unsigned char>(s[plain]) >= 0x20 && s[plain] != '"' &&
           s[plain] != '\\') {
      ++plain;
    }
    out.append(s, i, plain - i);
    // Without this stop, a string ending in plain characters would go on to escape the position
    // past its end.
    if (plain == s.size()) break;
    // The loop's own step then passes the escaped character. For a"b, the first round copies a and
    // escapes the quote at index 1, and the second starts at index 2 and copies b.
    i = plain;
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {  // the other control characters
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", ch);
        out += buf;
      }
    }
  }
  out += '"';
}

// The dump is written straight into one string: a replay's hashes read it every few
// hundred ticks.
class Json {
 public:
  Json() { out_.reserve(1 << 16); }
  // The comma belongs before the bracket, and the first element inside must have none, so the flag
  // is set again only after the bracket is written.
  void Open(char bracket) { Sep(), out_ += bracket, first_ = true; }
  // Clearing the flag also covers an empty object or array, which would otherwise leave it set and
  // lose the comma before the next sibling.
  void Close(char bracket) { out_ += bracket, first_ = false; }
  void Key(std::string_view k) {
    Sep();
    AppendQuoted(out_, k);
    out_ += ':';
    // The value's own Sep must not put a comma after the colon. That call clears the flag again,
    // so x = 1 followed by y = 2 gives "x":1,"y":2.
    first_ = true;
  }
  void Int(std::string_view k, int64_t v) {
    Key(k);
    Sep();
    // The longest 64-bit value has 19 digits and a sign, so the conversion always fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out_.append(digits, end);
  }
  void Str(std::string_view k, std::string_view v) {
    Key(k);
    Sep();
    AppendQuoted(out_, v);
  }
  void Bool(std::string_view k, bool v) {
    Key(k);
    Sep();
    out_ += v ? "true" : "false";
  }
  // Moves the text out, so this must be the last call on the writer.
  std::string Take() { return std::move(out_); }

 private:
  void Sep() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

void DumpPool(Json& j, const char* name, const Pool& pool, int slots) {
  j.Key(name);
  j.Open('[');
  for (int i = 0; i < slots; ++i) {
    const te& t = pool[i];
    // Age 0 marks a free slot. Skipping it leaves gaps, which is why each entry carries its slot
    // number.
    if (t.age == 0) continue;
    j.Open('{');
    j.Int("slot", i);
    j.Int("sturdy", t.sturdy), j.Int("boss", t.boss), j.Int("kind", t.kind);
    j.Int("x", t.x), j.Int("y", t.y), j.Int("vx", t.vx);
    j.Int("a", t.a), j.Int("b", t.b), j.Int("c", t.c);
    j.Int("size", t.size), j.Int("hp", t.hp), j.Int("age", t.age);
    j.Int("d", t.d), j.Int("e", t.e);
    j.Close('}');
  }
  j.Close(']');
}

}  // namespace

// Nests every section in one root object and only reads the form. The caption is passed in because
// the form hands it to its host without keeping it.
std::string DumpState(const Form1& form, const std::string& caption) {
  const World& w = form.world;
  Json j;
  j.Open('{');
  j.Str("caption", caption);
  j.Int("rng", w.rng.seed());

  j.Key("globals");
  j.Open('{');
  for (const StateName& n : GlobalNames()) j.Int(n.name, n.get(form));
  j.Close('}');

  j.Key("my");
  j.Open('{');
  j.Str("name", w.my.name);
  for (const StateName& n : MyNames()) j.Int(n.name, n.get(form));
  j.Close('}');

  // Slots above those in use are never handed out, so only they are listed.
  DumpPool(j, "enemies", w.enemies, kPoolSize);
  DumpPool(j, "shots", w.shots, kPoolSize);
  DumpPool(j, "shouts", w.shouts, kPoolSize);
  DumpPool(j, "bullets", w.bullets, kPoolSize);

  j.Key("items");
  j.Open('[');
  // Inactive items are listed too, so an item's position in the array is its index.
  for (const Item& it : w.items) {
    j.Open('{');
    j.Int("active", it.active), j.Int("x", it.x), j.Int("y", it.y);
    j.Close('}');
  }
  j.Close(']');

  j.Key("fx");
  j.Open('[');
  for (int i = 0; i < static_cast<int>(w.fx.size()); ++i) {
    const Effect& e = w.fx[i];
    if (e.age == 0) continue;
    j.Open('{');
    j.Int("index", i), j.Int("age", e.age), j.Int("x", e.x), j.Int("y", e.y);
    j.Int("kind", e.kind), j.Str("text", e.text);
    j.Close('}');
  }
  j.Close(']');

  j.Key("streaks");
  j.Open('[');
  for (int i = 0; i < kStreaks; ++i) {
    const Streak& s = w.streaks[i];
    j.Open('{');
    j.Int("x", s.x), j.Int("y", s.y), j.Int("v", s.v);
    j.Close('}');
  }
  j.Close(']');

  j.Key("controls");
  j.Open('{');
  for (const auto& owned : form.controls.all()) {
    const Control& ctl = *owned;
    j.Key(ctl.name());
    j.Open('{');
    j.Bool("visible", ctl.visible);
    j.Int("left", ctl.left), j.Int("top", ctl.top), j.Int("width", ctl.width),
        j.Int("height", ctl.height);
    // The casts below are unchecked and rely on kind() matching the control's real class. Other
    // kinds get only their visibility and place.
    switch (ctl.kind()) {
      case Control::Kind::Label:
        j.Str("text", static_cast<const Label&>(ctl).text);
        break;
      case Control::Kind::Memo:
        j.Str("text", static_cast<const Memo&>(ctl).text);
        break;
      case Control::Kind::Gauge: {
        const auto& g = static_cast<const Gauge&>(ctl);
        j.Int("min", g.min()), j.Int("max", g.max()), j.Int("progress", g.progress());
        break;
      }
      case Control::Kind::Image:
        j.Str("picture", static_cast<const ImageControl&>(ctl).picture);
        break;
      default:
        break;
    }
    j.Close('}');
  }
  j.Close('}');
  j.Close('}');
  std::string out = j.Take();
  out += '\n';
  return out;
}

}  // namespace v6
