// Reading and writing the record files in the Japanese code page, one value per line.
#include "records/records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/os.h"
#include "platform/whole_file.h"

namespace v6 {
namespace {

// The 24 lines of my.dat in file order; line 3 is the name.
constexpr int kNameLine = 3;
int32_t tmy::*const kRecordFields[24] = {
    &tmy::keep1,         &tmy::keep2,      nullptr,           &tmy::play_count, &tmy::exp,
    &tmy::best_combo,    &tmy::best_stage, &tmy::shout_power, &tmy::stat3,      &tmy::stat1,
    &tmy::stat2,         &tmy::stat4,      &tmy::stat5,       &tmy::hp_cap,     &tmy::energy_max,
    &tmy::keep3,         &tmy::energy,     &tmy::awake_cat0,  &tmy::awake_cat1, &tmy::awake_cat2,
    &tmy::best_lv_bonus, &tmy::keep4,      &tmy::keep5,       &tmy::hi_score,
};

// The file's text up to its end or the first character 26, read as the old text files are.
class TextReader {
 public:
  explicit TextReader(std::string text) : text_(std::move(text)) {
    const size_t eof = text_.find('\x1A');
    if (eof != std::string::npos) text_.resize(eof);
  }

  // Skips every character of code 32 or less, then takes up to 32 characters up to the
  // next such one. False when the word is not a whole signed decimal number.
  bool ReadNumber(int32_t& value) {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 32) ++pos_;
    const size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < 32 &&
           static_cast<unsigned char>(text_[pos_]) > 32) {
      ++pos_;
    }
    std::string_view word(text_.data() + start, pos_ - start);
    if (word.empty()) {  // end of the file: the number reads as 0
      value = 0;
      return true;
    }
    if (word.front() == '+') word.remove_prefix(1);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return false;
    value = v;
    return true;
  }

  // The rest of the current line, without its line end.
  std::string ReadLine() {
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Past the next line end: a carriage return with or without a line feed (a lone line
  // feed counts as well).
  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// Record files are a few hundred bytes; more than this is not one.
constexpr std::uintmax_t kLargestRecordFile = 1 << 20;

std::optional<std::string> ReadWhole(const std::string& path, std::string& out) {
  // Only a plain file is read: a pipe would wait for ever for a writer, a device (or a link
  // to /dev/zero) would never end. The file is opened without waiting (a pipe with no
  // writer would hold the open itself) and then looked at through the open handle, so
  // nothing can take its place in between.
  const int fd = OpenForReading(path);
  if (fd < 0) return "Cannot open file \"" + path + "\": " + std::strerror(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "Cannot read file \"" + path + "\": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "Cannot read file \"" + path + "\": not a plain file";
  if (static_cast<std::uintmax_t>(st.st_size) > kLargestRecordFile) {
    return "Cannot read file \"" + path + "\": too large for a record file";
  }
  out.clear();
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "Cannot read file \"" + path + "\": " + std::strerror(errno);
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
    // A file that grows while it is read is still held to a record file's size.
    if (out.size() > kLargestRecordFile) {
      return "Cannot read file \"" + path + "\": too large for a record file";
    }
  }
  return std::nullopt;
}

struct Threshold {
  int32_t above;
  const char* word;
};
constexpr Threshold kComboWords[] = {
    {500, "【アノノレリ】"},     {1000, "【アハビ】"},      {5000, "【アシヌカ】"},
    {10000, "【アレメシリケ】"}, {50000, "【アカプコノ】"}, {100000, "【アレラリ】"},
    {200000, "【アスア】"},      {300000, "【アラヴ】"},
};
constexpr Threshold kScoreWords[] = {
    {1000000, "【クカゼ】"},        {5000000, "【ドシセノリ】"},     {10000000, "【ヒチノ】"},
    {50000000, "【ヨコナウクエ】"}, {100000000, "【ヒシ】"},         {200000000, "【゜ト】"},
    {300000000, "【デンカ゜】"},    {400000000, "【シ゜ウスナナ】"}, {500000000, "【テオン】"},
};

template <size_t N>
std::string WordFor(const Threshold (&table)[N], int32_t value) {
  std::string word;
  for (const Threshold& t : table) {
    if (value > t.above) word = t.word;
  }
  return word;
}

// Copies a record file that cannot be read to the first free name "<file>.bad-N" beside
// it; the name, or nothing when it could not be copied.
std::optional<std::string> KeepAside(const std::string& path) {
  std::error_code ec;
  for (int n = 1; n <= 99; ++n) {
    const std::string aside = path + ".bad-" + std::to_string(n);
    if (std::filesystem::exists(FsPath(aside), ec)) continue;
    if (std::filesystem::copy_file(FsPath(path), FsPath(aside), ec)) return aside;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool IsInstalledCopy(const std::string& program_root) {
  std::error_code ec;
  return std::filesystem::is_regular_file(FsPath(program_root + "/" + kInstallMarker), ec);
}

std::string UserDataFolder() {
  const std::string base = UserDataBase();
  return base.empty() ? "" : base + "/valkana6";
}

std::string RecordsFolder(const std::string& program_root) {
  namespace fs = std::filesystem;
  const std::string dat = program_root + "/dat";
  std::error_code ec;
  const bool installed = IsInstalledCopy(program_root);
  const bool has_dat = fs::is_directory(FsPath(dat), ec);
  if (!installed && ((has_dat && CanWriteFolder(dat)) || (!has_dat && CanWriteFolder(program_root)))) {
    return program_root;
  }
  const std::string folder = UserDataFolder();
  // Nowhere else to go: the save reports why it cannot write (an installed copy with no
  // home at all is the one case that writes beside itself).
  if (folder.empty()) return program_root;
  fs::create_directories(FsPath(folder + "/dat"), ec);
  if (ec && !installed) return program_root;
  for (const char* file : {"my.dat", "name.dat"}) {
    const std::string kept = folder + "/dat/" + file;
    if (!fs::exists(FsPath(kept), ec) && fs::is_regular_file(FsPath(dat + "/" + file), ec)) {
      fs::copy_file(FsPath(dat + "/" + file), FsPath(kept), ec);
    }
  }
  return folder;
}

std::optional<std::string> LoadRecords(const std::string& root, tmy& my, NameTable& names) {
  const std::string my_path = root + "/dat/my.dat";
  std::string text;
  if (auto err = ReadWhole(my_path, text)) return err;
  TextReader reader(std::move(text));
  for (int line = 1; line <= 24; ++line) {
    if (line == kNameLine) {
      my.name = Cp932ToUtf8(reader.ReadLine());
    } else if (!reader.ReadNumber(my.*kRecordFields[line - 1])) {
      std::string err =
          "Invalid numeric input in \"" + my_path + "\" (value " + std::to_string(line) + ")";
      // The close writes the records back over it: the file as it was is kept aside first.
      if (const std::optional<std::string> kept = KeepAside(my_path)) {
        err += "\rThe file as it was is kept as \"" + *kept + "\".";
      }
      return err;
    }
    reader.SkipLine();
  }

  const std::string name_path = root + "/dat/name.dat";
  std::string names_text;
  if (auto err = ReadWhole(name_path, names_text)) return err;
  TextReader name_reader(std::move(names_text));
  for (int i = 0; i < 255; ++i) {
    names[i] = Cp932ToUtf8(name_reader.ReadLine());
    name_reader.SkipLine();
  }
  return std::nullopt;
}

std::string RecordFileText(const tmy& my) {
  std::string out;
  for (int line = 1; line <= 24; ++line) {
    out += line == kNameLine ? my.name : std::to_string(my.*kRecordFields[line - 1]);
    out += "\r\n";
  }
  return out;
}

std::string RecordTitle(int32_t best_combo, int32_t hi_score) {
  return WordFor(kComboWords, best_combo) + WordFor(kScoreWords, hi_score);
}

std::string RecordText(const tmy& my) {
  std::string out = "★ヴァルカナⅥ\r\n";
  out += "プレイ回数：" + std::to_string(my.play_count) + "回 / 最高到達ステージ：" +
         std::to_string(static_cast<int64_t>(my.best_stage) + 1) + "面\r\n";
  out += "最高コンボ：" + std::to_string(my.best_combo) + "Combo\r\n";
  out += "最高LVupBONUS：" + std::to_string(my.best_lv_bonus) + "LB\r\n";
  out += "最高スコア：" + std::to_string(my.hi_score) + "pt.\r\n";
  const std::string title = RecordTitle(my.best_combo, my.hi_score);
  if (!title.empty()) out += "\r\n称号：" + title + "\r\n";
  return out;
}

std::optional<std::string> SaveRecords(const std::string& root, const tmy& my,
                                       const FileCalls& calls) {
  if (auto err = WriteFileWhole(root + "/dat/my.dat", Utf8ToCp932(RecordFileText(my)), calls)) {
    return err;
  }
  return WriteFileWhole(root + "/記録.txt", Utf8ToCp932(RecordText(my)), calls);
}

void ClearRecords(tmy& my) {
  my.best_stage = my.best_combo = my.keep3 = my.hi_score = my.play_count = 0;
  my.best_lv_bonus = my.awake_cat0 = my.awake_cat1 = my.awake_cat2 = 0;
}

}  // namespace v6
