// The game's prose, in Japanese: the title story, the encyclopedia entries, the chat
// pages behind the patterns, the cat taglines and the ending's credits. UTF-8; lines
// inside one text are separated by a single carriage return.
#pragma once

#include <string_view>

namespace v6::content {

std::string_view StoryLine(int i);            // the opening story, i = 0..14
std::string_view CreditLine();                // shown after the story
std::string_view EpilogueLine(int i);         // the hidden epilogue, i = 0..25
std::string_view CreatureDescription(int n);  // encyclopedia entry n = 1..10
std::string_view ChatPage(int n);             // pattern page n = 1 (A), 2 (B), 3 (C)
std::string_view CatTagline(int text);        // cats 0..8; 9, 10, 11: awakened cats 0, 1, 2
std::string_view StaffCredit(int i);          // the ending's staff roll, i = 0..4
std::string_view ProducerLine();              // the ending's last credit

}  // namespace v6::content
