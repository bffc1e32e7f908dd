// The window's identity as the desktop sees it: its class is the one the desktop entry
// names as StartupWMClass, and it carries the installed icon.
#include <signal.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "tests/game_window.h"

namespace {

using v6test::GameWindow;
using v6test::RunCommand;

class WindowIdentity : public GameWindow {};

TEST_F(WindowIdentity, ClassAndIconAsTheDesktopEntrySays) {
  if (!v6test::OnPath("xprop")) GTEST_SKIP() << "xprop is not installed";
  const std::string entry = v6test::ReadText(std::string(V6_TEST_FIXTURES) +
                                             "/../../packaging/org.valkana6.valkana6.desktop");
  const size_t at = entry.find("\nStartupWMClass=");
  ASSERT_NE(at, std::string::npos);
  const std::string wm_class = entry.substr(at + 16, entry.find('\n', at + 1) - at - 16);

  const std::string root = MakeRoot();
  StartGame(root);
  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  const auto prop = [&](const char* name) {
    return RunCommand({"xprop", "-id", id, name}, env_).out;
  };
  EXPECT_EQ(prop("WM_CLASS"), "WM_CLASS(STRING) = \"" + wm_class + "\", \"" + wm_class + "\"\n");
  EXPECT_NE(prop("_NET_WM_ICON").find("Icon (64 x 64)"), std::string::npos);
  ASSERT_EQ(kill(game_, SIGTERM), 0);
  ExpectOrderlyClose(root);
}

}  // namespace
