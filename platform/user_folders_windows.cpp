// The user's folders on Windows: the roaming application data folder (%APPDATA%) for the
// records, the replays and the window's settings alike, and the profile folder as the home.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cwchar>

#include "platform/user_folders.h"

namespace v6 {
namespace {

std::string Utf8(const wchar_t* wide) {
  const int size = static_cast<int>(std::wcslen(wide));
  if (size == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, size, out.data(), n, nullptr, nullptr);
  return out;
}

// A known folder's name in UTF-8, else the environment variable's; "" when neither says.
std::string Known(REFKNOWNFOLDERID id, const wchar_t* variable) {
  PWSTR folder = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(id, 0, nullptr, &folder) == S_OK) {
    out = Utf8(folder);
  } else if (const wchar_t* env = _wgetenv(variable); env && *env) {
    out = Utf8(env);
  }
  CoTaskMemFree(folder);
  return out;
}

}  // namespace

std::string HomeFolder() { return Known(FOLDERID_Profile, L"USERPROFILE"); }
std::string UserDataBase() { return Known(FOLDERID_RoamingAppData, L"APPDATA"); }
std::string UserConfigBase() { return UserDataBase(); }

}  // namespace v6
