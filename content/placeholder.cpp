// Stand-in prose and pictures until the content generator supplies the real ones.
#include "content/embedded.h"
#include "content/prose.h"

namespace v6::content {

std::string_view StoryLine(int) { return "……"; }
std::string_view CreditLine() { return "……"; }
std::string_view EpilogueLine(int) { return "……"; }
std::string_view CreatureDescription(int) { return "（説明文）"; }
std::string_view ChatPage(int) { return ""; }
std::string_view CatTagline(int) { return "……"; }
std::string_view StaffCredit(int) { return ""; }
std::string_view ProducerLine() { return ""; }
std::span<const uint8_t> LayoutPicture(std::string_view) { return {}; }

}  // namespace v6::content
