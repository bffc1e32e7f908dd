// Reading a text file that comes from outside the program line by line, as it is read: only
// a regular file (or standard input when asked for), only up to a size that fits its kind,
// and never more than one line and a buffer in memory, however long the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace v6 {

class LineFile {
 public:
  LineFile() = default;
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  ~LineFile();

  // Opens `path` when it is a regular file of at most `max_bytes`: a pipe or a device is
  // refused without waiting for it, a larger file without reading it. False with a reason
  // that names the file otherwise.
  bool Open(const std::string& path, uint64_t max_bytes, std::string* error);
  // Reads standard input instead, whatever it is (a script given as "-").
  void OpenStandardInput();

  // The next line without its line feed (nor a carriage return before it). False at the
  // end of the file, or on a failure (then error() says what). A last line with no line
  // feed is a line too, and says so in `ended`; a line longer than `max_line` is refused
  // as a failure.
  bool Next(std::string& line, bool* ended = nullptr);
  const std::string& error() const { return error_; }
  // The number of the line Next gave last (1 for the first).
  int64_t number() const { return number_; }
  // The file's size when it was opened (0 for standard input).
  uint64_t size() const { return size_; }

  // The longest line read; longer ones are not text a game file holds.
  int64_t max_line = int64_t{1} << 20;

 private:
  bool Fill();

  int fd_ = -1;
  bool own_fd_ = false;
  std::string path_;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  uint64_t size_ = 0;
  uint64_t read_ = 0;
  uint64_t max_bytes_ = 0;
  int64_t number_ = 0;
  std::string error_;
};

// The fields of a line between single `separator` characters: n separators make n + 1
// fields, empty ones included.
std::vector<std::string_view> SplitLine(std::string_view line, char separator);

}  // namespace v6
