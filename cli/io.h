// The tool's input and output: the files named on the command line read in
// order as one text, and an output that is standard output or a file
// replaced only when the command succeeds.
#ifndef KORIVA_CLI_IO_H
#define KORIVA_CLI_IO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace koriva_cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // characters lost under --strict, or an input or output error
constexpr int kExitUsage = 2;    // bad use, or input that is not text in the format named

// Prints "koriva: MESSAGE" on standard error; returns `status`.
int Complain(int status, const std::string& message);

// The files named on the command line ("-" is standard input; none at all
// is standard input), read one after the other in pieces.
class InputFiles {
 public:
  explicit InputFiles(std::vector<std::string> paths);
  ~InputFiles();
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;

  // The sum of the sizes when every input is a regular file, or -1.
  int64_t total_size() const { return total_size_; }

  // Reads the next piece into `buf` (at most `room` bytes, room >= 4) and
  // returns its length; 0 when every input is read; -1 after a read error
  // (message printed).  A piece never spans two files; the first piece of
  // a file holds enough of it to tell a byte-order mark or UTF-16 text.
  long Read(unsigned char* buf, size_t room);

  // Whether the last piece read is the first of its file (an empty file
  // gives no piece), and that file's name as the user wrote it ("standard
  // input" for "-").
  bool starts_file() const { return starts_file_; }
  const std::string& name() const { return display_; }
  size_t file_index() const { return index_ - 1; }
  const std::string& name_of(size_t file_index) const { return names_[file_index]; }

 private:
  int OpenNext();  // 1 opened, 0 no file left, -1 error (message printed)

  std::vector<std::string> paths_;
  std::vector<std::string> names_;
  size_t index_ = 0;  // the file open is paths_[index_ - 1]
  int fd_ = -1;
  bool at_start_ = false;
  bool starts_file_ = false;
  std::string display_;
  int64_t total_size_ = -1;
};

// Where a command writes: standard output, or FILE through a temporary
// file in the same directory that replaces FILE only on Commit.  A FILE
// that exists and is not a regular file (a terminal, /dev/null, a pipe) is
// written directly.  Writes are buffered.
class Output {
 public:
  ~Output();

  // Opens the output; false after printing why.
  bool Open(const char* path);
  // False after a write error (message printed; a closed pipe ends the
  // process quietly instead).
  bool Write(const void* data, size_t n);
  bool Flush();
  // Flushes and, for a file, moves the temporary file into place.
  bool Commit();
  // Removes the temporary file (nothing for standard output).
  void Discard();
  // Whether the last byte written is a line feed (false when none was written).
  bool ends_line() const { return last_byte_ == '\n'; }
  bool empty() const { return !wrote_; }

 private:
  bool WriteOut(const unsigned char* p, size_t n);
  bool Failed(int error);

  int fd_ = 1;
  std::string target_;     // FILE, or empty for standard output
  std::string temporary_;  // the temporary file, or empty when writing directly
  std::string name_ = "standard output";
  std::vector<unsigned char> buf_;
  size_t used_ = 0;
  bool wrote_ = false;
  int last_byte_ = -1;
};

// Writes all of `data` to file descriptor `fd`; false with errno set.
bool WriteFully(int fd, const void* data, size_t n);

// A one-line progress bar on standard error, drawn when standard error is
// a terminal and the input is large.
class Progress {
 public:
  // `mode` -1: for large inputs, 0: never, 1: whatever the size; `total`
  // the input's size in bytes, or -1 when unknown.
  Progress(int mode, int64_t total);
  // `done` bytes read so far.
  void Update(uint64_t done);
  // Draws the final state and ends the line, if the bar was shown.
  void Finish(uint64_t done);

 private:
  void Draw(uint64_t done);

  bool enabled_;
  bool always_;
  bool shown_ = false;
  int64_t total_;
  double start_ = 0, last_draw_ = 0;
};

}  // namespace koriva_cli

#endif  // KORIVA_CLI_IO_H
