// The prose, read from the text files compiled into the program. In those files every
// line that is not empty and does not start with '#' is one line of the game's text.
#include "content/prose.h"

#include <string>
#include <vector>

#include "content/embedded_data.h"
#include "content/prose_lines.h"

namespace v6::content {

// Splits embedded text into lines and serves them by index. The first accessor call makes TheProse
// load every text into one constant object, and later calls return views into it without copying.
// At checks the indexes of the line accessors, so a bad index or a short file gives an empty view.
// Lines are known by position alone: adding or removing one shifts those after it.
std::vector<std::string> ProseLines(std::string_view file) {
  std::span<const uint8_t> blob = data::Find(std::string("text/") + std::string(file));
  std::string_view text(reinterpret_cast<const char*>(blob.data()), blob.size());
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    // Stripped before the emptiness test, so a blank line ending in CR LF is skipped too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] != '#') lines.emplace_back(line);
    // With no final newline this passes the end by one, which ends the loop.
    pos = eol + 1;
  }
  return lines;
}

namespace {

std::vector<std::string> LinesOf(std::string_view file) { return ProseLines(file); }

std::string Joined(std::string_view file) {
  std::string page;
  for (const std::string& line : LinesOf(file)) {
    if (!page.empty()) page += '\r';
    page += line;
  }
  return page;
}

struct Prose {
  std::vector<std::string> story = LinesOf("story");  // 15 lines, then the credit line
  std::vector<std::string> epilogue = LinesOf("epilogue");
  std::vector<std::string> creatures = LinesOf("creatures");
  std::vector<std::string> taglines = LinesOf("taglines");
  std::vector<std::string> credits = LinesOf("credits");  // 5 staff lines, then the producer
  std::string chats[3] = {Joined("chat_a"), Joined("chat_b"), Joined("chat_c")};
};

// Built once and kept until exit, which keeps the returned views valid.
const Prose& TheProse() {
  static const Prose prose;
  return prose;
}

// The count stops one section running into the next: StoryLine(15) is empty, while CreditLine
// reads lines[15] through first = 15.
std::string_view At(const std::vector<std::string>& lines, int i, int first, int count) {
  if (i < 0 || i >= count || first + i >= static_cast<int>(lines.size())) return {};
  return lines[first + i];
}

}  // namespace

std::string_view StoryLine(int i) { return At(TheProse().story, i, 0, 15); }
std::string_view CreditLine() { return At(TheProse().story, 0, 15, 1); }
std::string_view EpilogueLine(int i) { return At(TheProse().epilogue, i, 0, 26); }
// Entry 0 becomes index -1, which At turns away.
std::string_view CreatureDescription(int n) { return At(TheProse().creatures, n - 1, 0, 10); }
std::string_view ChatPage(int n) {
  return (n >= 1 && n <= 3) ? std::string_view(TheProse().chats[n - 1]) : std::string_view();
}
std::string_view CatTagline(int text) { return At(TheProse().taglines, text, 0, 12); }
std::string_view StaffCredit(int i) { return At(TheProse().credits, i, 0, 5); }
std::string_view ProducerLine() { return At(TheProse().credits, 0, 5, 1); }

}  // namespace v6::content
