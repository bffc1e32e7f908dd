// Key presses and releases on the main window.
#include "app/form.h"

namespace v6 {

void Form1::FormKeyDown(int /*key*/) {}
void Form1::FormKeyUp(int /*key*/) {}

}  // namespace v6
