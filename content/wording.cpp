// The English wording. Each prose file has an English twin with the same lines in the
// same order (content/text/en/), and en/words.txt words every other text: a line
// "Japanese => English", where "{}" in the Japanese stands for any text (a figure, a name)
// that the English puts where its own "{}" stands, itself worded when it is a known text.
// A text is worded line by line; a line the wording does not know shows as it is.
#include "content/wording.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "content/embedded_data.h"
#include "content/prose_lines.h"

namespace v6::content {
namespace {

constexpr std::string_view kArrow = " => ";
constexpr std::string_view kHole = "{}";

struct Pattern {
  std::vector<std::string> held;   // the Japanese around the holes
  std::vector<std::string> shown;  // the English around the same number of holes
};

std::vector<std::string> Pieces(std::string_view s) {
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    const size_t hole = s.find(kHole, pos);
    out.emplace_back(s.substr(pos, hole == std::string_view::npos ? s.npos : hole - pos));
    if (hole == std::string_view::npos) return out;
    pos = hole + kHole.size();
  }
}

class English final : public Wording {
 public:
  English() {
    for (const char* file :
         {"story", "epilogue", "creatures", "chat_a", "chat_b", "chat_c", "taglines", "credits"}) {
      const std::vector<std::string> held = ProseLines(file);
      const std::vector<std::string> shown = ProseLines(std::string("en/") + file);
      for (size_t i = 0; i < held.size() && i < shown.size(); ++i) exact_[held[i]] = shown[i];
    }
    for (const std::string& line : ProseLines("en/words")) {
      const size_t arrow = line.find(kArrow);
      if (arrow == std::string::npos) continue;
      const std::string held = line.substr(0, arrow), shown = line.substr(arrow + kArrow.size());
      if (held.find(kHole) == std::string::npos) {
        exact_[held] = shown;
        continue;
      }
      Pattern p{Pieces(held), Pieces(shown)};
      if (p.held.size() == p.shown.size()) patterns_.push_back(std::move(p));
    }
  }

  std::string Say(std::string_view held) const override {
    std::string out;
    size_t pos = 0;
    while (pos <= held.size()) {
      const size_t end = std::min(held.find_first_of("\r\n", pos), held.size());
      out += SayLine(held.substr(pos, end - pos));
      if (end == held.size()) break;
      out += held[end];
      pos = end + 1;
    }
    return out;
  }

 private:
  std::string SayLine(std::string_view line) const {
    if (line.empty()) return {};
    if (auto it = exact_.find(std::string(line)); it != exact_.end()) return it->second;
    std::vector<std::string_view> holes;
    for (const Pattern& p : patterns_) {
      if (!Match(p, line, holes)) continue;
      std::string out = p.shown[0];
      for (size_t i = 0; i < holes.size(); ++i) {
        auto it = exact_.find(std::string(holes[i]));
        out += it != exact_.end() ? it->second : std::string(holes[i]);
        out += p.shown[i + 1];
      }
      return out;
    }
    return std::string(line);
  }

  // The line as the pattern's pieces with a text (perhaps none: no bombs left) in each
  // hole, each hole as short as the pieces after it allow.
  static bool Match(const Pattern& p, std::string_view line, std::vector<std::string_view>& holes) {
    holes.clear();
    const std::vector<std::string>& k = p.held;
    const std::string& last = k.back();
    if (line.size() < k[0].size() + last.size()) return false;
    if (!line.starts_with(k[0]) || !line.ends_with(last)) return false;
    size_t pos = k[0].size();
    const size_t stop = line.size() - last.size();
    if (pos > stop) return false;
    for (size_t i = 1; i + 1 < k.size(); ++i) {
      const size_t at = line.find(k[i], pos);
      if (at == std::string_view::npos || at + k[i].size() > stop) return false;
      holes.push_back(line.substr(pos, at - pos));
      pos = at + k[i].size();
    }
    holes.push_back(line.substr(pos, stop - pos));
    return true;
  }

  std::unordered_map<std::string, std::string> exact_;
  std::vector<Pattern> patterns_;
};

}  // namespace

std::optional<Language> LanguageNamed(std::string_view code) {
  if (code == "ja") return Language::Japanese;
  if (code == "en") return Language::English;
  return std::nullopt;
}

const char* LanguageCode(Language language) { return language == Language::English ? "en" : "ja"; }

const Wording* WordingFor(Language language) {
  if (language == Language::Japanese) return nullptr;
  static const English english;
  return &english;
}

}  // namespace v6::content
