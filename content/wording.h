// The languages the game's texts can be shown in. The game holds every text in Japanese,
// its own language (the state, the dumps and the replays hold those); English is a
// wording over them, read from the English text files compiled into the program.
#pragma once

#include <optional>
#include <string_view>

#include "platform/wording.h"

namespace v6::content {

enum class Language { Japanese, English };

// "ja" or "en"; nothing for any other name.
std::optional<Language> LanguageNamed(std::string_view code);
const char* LanguageCode(Language language);

// How a language shows the game's texts: null for Japanese, which shows them as held.
const Wording* WordingFor(Language language);

}  // namespace v6::content
