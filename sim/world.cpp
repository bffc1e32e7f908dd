// The world starts all zero, with its sounds and window requests going nowhere until a
// form connects them.
#include "sim/world.h"

#include "audio/sound.h"
#include "sim/shell.h"

namespace v6 {
namespace {
SilentSound g_no_sound;  // stateless
Shell g_no_shell;        // stateless
}  // namespace

World::World() : sound(&g_no_sound), shell(&g_no_shell) {}

}  // namespace v6
