// The looks that make the field easier to read, as the form takes them: the outline and the
// thinner pop-ups go to the world's drawing, and the window's banner over the field says
// what the form is waiting for (the pause, the end of a run). None changes a rule of play.
#pragma once

#include <functional>
#include <string>

#include "platform/display_settings.h"
#include "platform/window_menu.h"

namespace v6 {

class Form1;
struct World;

// The world draws its field with these looks from the next frame on.
void ApplyLook(World& world, const LookChoices& look);

// The line over the field for the form as it is now, held in Japanese like the game's
// texts, with the key to press named by `key_name` (by the game's key code): while a run
// is paused, the key that goes on; after a game over, the key that leaves it (X, the only
// key that acts then: back to the title, or after a practice run the same practice again).
// None on the title, in the cat panel, in the ending or while the run goes on.
Banner FieldBanner(const Form1& form, const std::function<std::string(int vk)>& key_name);

}  // namespace v6
