// Fuzzes the reading of the record file dat/my.dat as start-up does it. Besides not
// crashing: a file that reads is saved and read back to the same records, and a file that
// does not read, or is cut short, is kept aside byte for byte.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "records/records.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    const std::string r = v6fuzz::Scratch() + "/records";
    std::filesystem::create_directories(r + "/dat");
    v6fuzz::WriteBytes(r + "/dat/name.dat", nullptr, 0);
    return r;
  }();
  const std::string my_path = root + "/dat/my.dat";
  const std::string aside = my_path + ".bad-1";
  std::error_code ec;
  std::filesystem::remove(aside, ec);
  v6fuzz::WriteBytes(my_path, data, size);

  v6::tmy my;
  v6::NameTable names;
  if (const auto err = v6::LoadRecords(root, my, names)) {
    // A number that does not read, or a file cut short or empty: the file as it was is kept
    // aside, and the box says where.
    const bool broken = err->find("Invalid numeric input") != std::string::npos ||
                        err->find("cut short") != std::string::npos ||
                        err->find("is empty") != std::string::npos;
    if (broken) {
      if (err->find(aside) == std::string::npos) std::abort();
      const std::string kept = v6fuzz::ReadBytes(aside);
      if (kept.size() != size || (size && std::memcmp(kept.data(), data, size) != 0)) std::abort();
    }
    return 0;
  }
  // What was read survives a save and a second load unchanged.
  const std::string first = v6::RecordFileText(my);
  if (v6::SaveRecords(root, my)) std::abort();
  v6::tmy back;
  if (v6::LoadRecords(root, back, names)) std::abort();
  if (v6::RecordFileText(back) != first) std::abort();
  return 0;
}
