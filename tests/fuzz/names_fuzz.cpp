// Fuzzes the reading of the name file dat/name.dat: 255 lines of text in the Japanese code
// page, read at start-up into a table the game keeps.
#include <filesystem>

#include "records/records.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    const std::string r = v6fuzz::Scratch() + "/names";
    std::filesystem::create_directories(r + "/dat");
    v6fuzz::WriteBytes(r + "/dat/my.dat", nullptr, 0);
    return r;
  }();
  v6fuzz::WriteBytes(root + "/dat/name.dat", data, size);
  v6::tmy my;
  v6::NameTable names;
  if (!v6::LoadRecords(root, my, names)) {
    // The last entry is never filled, and no entry holds a line end.
    if (!names[255].empty()) std::abort();
    for (const std::string& n : names) {
      if (n.find_first_of("\r\n") != std::string::npos) std::abort();
    }
  }
  return 0;
}
