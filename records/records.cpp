// Reading and writing the record files in the Japanese code page, one value per line.
#include "records/records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/user_folders.h"
#include "platform/whole_file.h"
#include "sim/wrap.h"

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

// Why a record file could not be read: it is not there, it is no plain file (a pipe, a
// device, a folder: nothing of it to keep), or it is there and could not be read.
enum class Unread { Missing, NotPlain, Unreadable };

std::optional<std::string> ReadWhole(const std::string& path, std::string& out,
                                     Unread* why = nullptr) {
  const auto unread = [&](Unread u) {
    if (why) *why = u;
  };
  // Only a plain file is read: a pipe would wait for ever for a writer, a device (or a link
  // to /dev/zero) would never end. The file is opened without waiting (a pipe with no
  // writer would hold the open itself) and then looked at through the open handle, so
  // nothing can take its place in between.
  const int fd = OpenForReading(path);
  if (fd < 0) {
    unread(errno == ENOENT ? Unread::Missing : Unread::Unreadable);
    return "Cannot open file \"" + path + "\": " + std::strerror(errno);
  }
  unread(Unread::Unreadable);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "Cannot read file \"" + path + "\": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) {
    unread(Unread::NotPlain);
    return "Cannot read file \"" + path + "\": not a plain file";
  }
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

// The first name "<file>.<tag>-N" beside a file that is not taken; "" when 99 are.
std::string FreeName(const std::string& path, const char* tag) {
  std::error_code ec;
  for (int n = 1; n <= 99; ++n) {
    const std::string name = path + "." + tag + "-" + std::to_string(n);
    if (!std::filesystem::exists(std::filesystem::symlink_status(FsPath(name), ec))) return name;
  }
  return "";
}

// Moves a record file that cannot be read to the first free name "<file>.bad-N" beside it,
// before anything writes over it (moved, not copied: it may be one that cannot be read, or
// the disk may be full); the name, or nothing (with the reason) when it could not be moved.
std::optional<std::string> KeepAside(const std::string& path, std::string* why) {
  const std::string aside = FreeName(path, "bad");
  if (aside.empty()) {
    *why = "99 are kept already";
    return std::nullopt;
  }
  if (SystemFileCalls().rename(path.c_str(), aside.c_str()) != 0) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  return aside;
}

// The number of lines of a text: its line ends (a carriage return, a line feed, or both
// together), and one more for text after the last.
int CountLines(const std::string& text) {
  int lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++lines;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') ++lines;
  return lines;
}

// Reads my.dat's 24 values from its text as the game reads them; false at a word that is
// not a number, with the line it was read for.
bool ReadRecordText(std::string text, tmy& my, int* bad_line) {
  TextReader reader(std::move(text));
  for (int line = 1; line <= 24; ++line) {
    if (line == kNameLine) {
      my.name = Cp932ToUtf8(reader.ReadLine());
    } else if (!reader.ReadNumber(my.*kRecordFields[line - 1])) {
      *bad_line = line;
      return false;
    }
    reader.SkipLine();
  }
  return true;
}

// The records with another copy's on disk taken in: the best of each record (a record this
// session lowered itself, as the record reset does, stays as this session has it), the
// unlocks either copy made, and the runs on disk plus those this session played since it
// last read or wrote the file. Everything else is this session's.
tmy MergeRecords(const tmy& mine, const tmy& since, const tmy& disk) {
  tmy out = mine;
  for (int32_t tmy::*f : {&tmy::hi_score, &tmy::best_combo, &tmy::best_lv_bonus, &tmy::best_stage,
                          &tmy::awake_cat0, &tmy::awake_cat1, &tmy::awake_cat2}) {
    if (mine.*f >= since.*f) out.*f = std::max(mine.*f, disk.*f);
  }
  const int32_t runs = Sub32(mine.play_count, since.play_count);
  if (runs >= 0) out.play_count = Add32(disk.play_count, runs);
  return out;
}

// Holds the lock of a records folder while it lives: one save at a time among the copies of
// the game that share it. Without a lock file (a folder that cannot be written) the save
// goes on and reports why it cannot write.
class FolderLock {
 public:
  explicit FolderLock(const std::string& dat) {
    fd_ = OpenForUpdate(dat + "/my.dat.lock", false);
    if (fd_ >= 0) LockFile(fd_, true);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

bool IsInstalledCopy(const std::string& program_root) {
  std::error_code ec;
  return std::filesystem::is_regular_file(FsPath(program_root + "/" + kInstallMarker), ec);
}

std::string UserDataFolder() {
  const std::string base = UserDataBase();
  return base.empty() ? "" : base + "/valkana6";
}

std::string RecordsFolder(const std::string& program_root, std::string* problem,
                          const FileCalls& calls) {
  namespace fs = std::filesystem;
  const std::string dat = program_root + "/dat";
  std::error_code ec;
  const bool installed = IsInstalledCopy(program_root);
  const bool has_dat = fs::is_directory(FsPath(dat), ec);
  if (!installed &&
      ((has_dat && CanWriteFolder(dat)) || (!has_dat && CanWriteFolder(program_root)))) {
    return program_root;
  }
  const auto say = [&](const std::string& what) {
    if (problem && problem->empty()) *problem = what;
  };
  const std::string folder = UserDataFolder();
  // Nowhere else to go: the save reports why it cannot write (an installed copy with no
  // home at all is the one case that writes beside itself).
  if (folder.empty()) {
    say("there is no home folder");
    return program_root;
  }
  fs::create_directories(FsPath(folder + "/dat"), ec);
  if (ec) {
    say("the data folder " + folder + "/dat cannot be made: " + ec.message());
    if (!installed) return program_root;
  }
  // The first copies are written whole and renamed into place like every save, so that a
  // full disk leaves no empty file behind: the next start copies them again.
  for (const char* file : {"my.dat", "name.dat"}) {
    const std::string kept = folder + "/dat/" + file;
    std::string bytes;
    if (fs::exists(fs::symlink_status(FsPath(kept), ec)) || ReadWhole(dat + "/" + file, bytes)) {
      continue;
    }
    if (auto err = WriteFileWhole(kept, bytes, calls))
      say("the first copy of the records: " + *err);
  }
  return folder;
}

std::optional<std::string> LoadRecords(const std::string& root, tmy& my, NameTable& names) {
  RecordFiles files;
  return files.Load(root, my, names);
}

std::string RecordFiles::Folder(const std::string& program_root, const FileCalls& calls) {
  const std::string folder = RecordsFolder(program_root, nullptr, calls);
  std::error_code ec;
  read_from_.clear();
  if (folder != program_root && !std::filesystem::exists(folder + "/dat/my.dat", ec) &&
      std::filesystem::exists(program_root + "/dat/my.dat", ec)) {
    read_from_ = program_root;
  }
  return folder;
}

std::optional<std::string> RecordFiles::Load(const std::string& folder, tmy& my, NameTable& names) {
  target_ = folder + "/dat/my.dat";
  // The program folder's records stand in for a first copy that could not be made; the
  // saves still go to the folder, and nothing is moved in the program folder.
  const std::string root = read_from_.empty() ? folder : read_from_;
  const std::string my_path = root + "/dat/my.dat";
  std::string text;
  Unread unread = Unread::Missing;
  std::optional<std::string> err = ReadWhole(my_path, text, &unread);
  bool keep_aside = err && unread == Unread::Unreadable;
  int bad_line = 0;
  if (!err && !ReadRecordText(text, my, &bad_line)) {
    err = "Invalid numeric input in \"" + my_path + "\" (value " + std::to_string(bad_line) + ")";
    keep_aside = true;
  }
  // A file cut short reads as the game reads it, what it lacks as 0, but it is no file the
  // game wrote: kept aside too, as the save would write over what is left of it.
  bool short_only = false;
  if (const int lines = CountLines(text); !err && lines < 24) {
    short_only = true;
    err = text.empty() ? "The record file \"" + my_path + "\" is empty."
                       : "The record file \"" + my_path + "\" is cut short: it has " +
                             std::to_string(lines) + " of its 24 lines, the rest read as 0.";
    keep_aside = true;
  }
  if (keep_aside && read_from_.empty()) {
    std::string why;
    if (const std::optional<std::string> kept = KeepAside(my_path, &why)) {
      *err += "\rThe file as it was is kept as \"" + *kept + "\".";
    } else {
      // Where it cannot be moved, it is left as it is, and this session's records go beside it.
      target_ = FreeName(my_path, "saved");
      if (target_.empty()) target_ = my_path + ".saved";
      *err += "\rThe file cannot be moved aside (" + why +
              "): it is left as it is, and this session's records are saved as \"" + target_ +
              "\".";
    }
  }
  since_ = my;
  loaded_ = true;
  if (err && !short_only) return err;

  const std::string name_path = root + "/dat/name.dat";
  std::string names_text;
  if (auto name_err = ReadWhole(name_path, names_text)) return err ? err : name_err;
  TextReader name_reader(std::move(names_text));
  for (int i = 0; i < 255; ++i) {
    names[i] = Cp932ToUtf8(name_reader.ReadLine());
    name_reader.SkipLine();
  }
  return err;
}

std::optional<std::string> RecordFiles::Save(const std::string& root, const tmy& my,
                                             const FileCalls& calls) {
  const std::string my_path = target_.empty() ? root + "/dat/my.dat" : target_;
  // One save at a time among the copies sharing the folder; each takes in what the others
  // saved since it last looked.
  const FolderLock lock(root + "/dat");
  tmy merged = my;
  std::string text;
  tmy disk;
  int bad_line = 0;
  if (loaded_ && !ReadWhole(my_path, text) && CountLines(text) >= 24 &&
      ReadRecordText(text, disk, &bad_line)) {
    merged = MergeRecords(my, since_, disk);
  }
  since_ = my;
  loaded_ = true;
  if (auto err = WriteFileWhole(my_path, Utf8ToCp932(RecordFileText(merged)), calls)) return err;
  return WriteFileWhole(root + "/記録.txt", Utf8ToCp932(RecordText(merged)), calls);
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

std::optional<std::string> MoveAsideAsBad(const std::string& path, std::string* why) {
  return KeepAside(path, why);
}

RecordsLock::RecordsLock(const std::string& records_root) {
  fd_ = OpenForUpdate(records_root + "/dat/my.dat.lock", false);
  if (fd_ >= 0) LockFile(fd_, true);
}

RecordsLock::~RecordsLock() {
  if (fd_ >= 0) ::close(fd_);
}

tmy PeekRecords(const std::string& records_root) {
  std::string text;
  tmy my;
  int bad_line = 0;
  if (ReadWhole(records_root + "/dat/my.dat", text) || !ReadRecordText(text, my, &bad_line)) {
    return tmy{};
  }
  return my;
}

void ClearRecords(tmy& my) {
  my.best_stage = my.best_combo = my.keep3 = my.hi_score = my.play_count = 0;
  my.best_lv_bonus = my.awake_cat0 = my.awake_cat1 = my.awake_cat2 = 0;
}

}  // namespace v6
