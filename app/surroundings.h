// What the game's surroundings lack, told once at start on the terminal: fonts, soundfont,
// the cg and dat folders, a program folder that cannot keep the records.
#pragma once

#include <string>
#include <vector>

namespace v6 {

// One line for each thing missing around the program folder `root`, in a fixed order;
// empty when everything is there. The game runs on in every case.
std::vector<std::string> CheckSurroundings(const std::string& root);

}  // namespace v6
