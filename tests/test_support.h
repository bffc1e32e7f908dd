// Small helpers shared by the tests: fixture paths and temporary folders.
#pragma once

#include <string>

namespace v6test {

// A fresh empty folder under the system's temporary folder, removed at exit.
std::string TempDir(const std::string& tag);
std::string FixturePath(const std::string& name);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// A copy of the program `exe` that any user may run (the build folder may lie where only its
// owner can enter, as under root's home), made once and kept to the end of the tests.
std::string ExeAnyoneCanRun(const std::string& exe);

}  // namespace v6test
