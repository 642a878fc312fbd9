// The tool's input and output (see io.h).
#include "io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace koriva_cli {

namespace {

// A write of this size or more bypasses the buffer (see Output::Write).
constexpr size_t kOutputBuffer = 256 * 1024;
constexpr int64_t kProgressThreshold = 16 * 1000 * 1000;  // bytes: smaller inputs go by too fast to watch
constexpr double kProgressInterval = 0.25;                 // seconds between two draws

bool IsStandardInput(const std::string& path) { return path == "-"; }

// The temporary output file, removed when a signal ends the tool before
// it is committed.
char g_temporary[4096];

void RemoveTemporaryAndDie(int sig) {
  if (g_temporary[0] != 0) unlink(g_temporary);
  // With the default action restored first, the raised signal ends the process, so the parent sees
  // a death by signal and not an ordinary exit.
  signal(sig, SIG_DFL);
  raise(sig);
}

void GuardTemporary(const std::string& path) {
  if (path.size() >= sizeof g_temporary) return;
  // The path is in place before the handlers are, since a signal may come right after they are
  // set.
  std::memcpy(g_temporary, path.c_str(), path.size() + 1);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, RemoveTemporaryAndDie);
}

void ForgetTemporary() { g_temporary[0] = 0; }

// Whether a file's first bytes are too few to tell a byte-order mark or
// UTF-16 text: the start is read on until they are (or the file ends).  A
// first line typed at a terminal ("k" and a line feed) is not held back.
bool MayShowMore(const unsigned char* p, size_t n) {
  if (n >= 4) return false;
  // A lone byte is always read past; two or three are only when they start like a mark or hold a
  // zero. "k" and a zero byte read on, "k" and a line feed do not.
  return n == 1 || p[0] == 0xEF || p[0] == 0xFE || p[0] == 0xFF || std::memchr(p, 0, n) != nullptr;
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int Complain(int status, const std::string& message) {
  const std::string line = "koriva: " + message + "\n";
  WriteFully(2, line.data(), line.size());
  return status;
}

bool WriteFully(int fd, const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k < 0) {
      // A signal that interrupts the call is no error; a short write goes on from where it
      // stopped.
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// ---- input ----

InputFiles::InputFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {
  if (paths_.empty()) paths_.push_back("-");
  total_size_ = 0;
  for (const std::string& p : paths_) {
    names_.push_back(IsStandardInput(p) ? "standard input" : p);
    struct stat st{};
    const int r = IsStandardInput(p) ? fstat(0, &st) : stat(p.c_str(), &st);
    if (r != 0 || !S_ISREG(st.st_mode)) {
      // One input of unknown size settles it: -1 stays, because later sizes are added only to a
      // total that is still 0 or more.
      total_size_ = -1;
    } else if (total_size_ >= 0) {
      total_size_ += st.st_size;
    }
  }
}

InputFiles::~InputFiles() {
  // Above 0 leaves out both "nothing open" (-1) and standard input (0), which is not ours to
  // close.
  if (fd_ > 0) close(fd_);
}

int InputFiles::OpenNext() {
  if (fd_ > 0) close(fd_);
  fd_ = -1;
  if (index_ >= paths_.size()) return 0;
  const std::string& path = paths_[index_];
  display_ = names_[index_];
  ++index_;
  at_start_ = true;
  fd_ = IsStandardInput(path) ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    Complain(kExitFailure, "cannot read " + display_ + ": " + std::strerror(errno));
    return -1;
  }
  return 1;
}

// Opens files as needed and passes over empty ones. Past a file's start, one successful read makes
// a piece, so typed or piped input is handed on as it comes.
long InputFiles::Read(unsigned char* buf, size_t room) {
  for (;;) {
    if (fd_ < 0) {
      const int opened = OpenNext();
      if (opened <= 0) return opened;
    }
    size_t got = 0;
    // `room` must exceed `got` here: a read of zero bytes returns 0 and would pass for the end of
    // the file. MayShowMore stops at 4 bytes, hence room >= 4.
    while (got == 0 || (at_start_ && MayShowMore(buf, got))) {
      const ssize_t k = read(fd_, buf + got, room - got);
      if (k < 0) {
        if (errno == EINTR) continue;
        Complain(kExitFailure, "cannot read " + display_ + ": " + std::strerror(errno));
        return -1;
      }
      // Bytes already gathered are still returned; the next call meets the end again and moves to
      // the next file.
      if (k == 0) break;
      got += static_cast<size_t>(k);
    }
    if (got == 0) {
      if (fd_ > 0) close(fd_);
      fd_ = -1;
      continue;  // the next file
    }
    starts_file_ = at_start_;
    at_start_ = false;
    return static_cast<long>(got);
  }
}

// ---- output ----

Output::~Output() { Discard(); }

bool Output::Open(const char* path) {
  buf_.resize(kOutputBuffer);
  if (path == nullptr) return true;
  target_ = path;
  name_ = path;
  struct stat st{};
  // stat follows links, so a link to a device is written directly too.
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    fd_ = open(path, O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return Failed(errno);
    return true;
  }
  // A symbolic link stays one: the file it names is replaced.
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path, nullptr);
    if (real != nullptr) target_ = real;
    std::free(real);
  }
  // Beside the target, so that the rename stays on one file system.
  const size_t slash = target_.rfind('/');
  // "out/a.txt" gives the directory "out/" and the temporary name "out/.a.txt.koriva-XXXXXX"; a
  // bare "a.txt" gives an empty directory, the current one.
  const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string temp = dir + "." + base + ".koriva-XXXXXX";
  // mkstemp writes the chosen name over the X's, and creates the file for its owner alone, which
  // is why the mode is set below.
  fd_ = mkstemp(&temp[0]);
  if (fd_ < 0) return Failed(errno);
  temporary_ = temp;
  GuardTemporary(temporary_);
  // The mode a new file would get, or the one the replaced file has.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, stat(path, &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));
  return true;
}

bool Output::Failed(int error) {
  if (error == EPIPE) {
    // The reader has gone (`koriva ... | head`): nothing more to say.
    Discard();
    // _exit runs no destructors, so the temporary file has to be gone by now.
    _exit(kExitFailure);
  }
  Complain(kExitFailure, "cannot write " + name_ + ": " + std::strerror(error));
  return false;
}

bool Output::WriteOut(const unsigned char* p, size_t n) {
  if (n == 0) return true;
  if (!WriteFully(fd_, p, n)) return Failed(errno);
  return true;
}

bool Output::Write(const void* data, size_t n) {
  if (n == 0) return true;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  wrote_ = true;
  last_byte_ = p[n - 1];
  // What is buffered goes out first, which keeps the bytes in order. Data that fits an empty
  // buffer is then copied there; larger data is written straight from the caller's memory.
  if (n > buf_.size() - used_) {
    if (!Flush()) return false;
    if (n >= buf_.size()) return WriteOut(p, n);
  }
  std::memcpy(buf_.data() + used_, p, n);
  used_ += n;
  return true;
}

bool Output::Flush() {
  const size_t n = used_;
  // Emptied before the write, so that a failed piece is not written again by a later Flush or
  // Commit.
  used_ = 0;
  return WriteOut(buf_.data(), n);
}

bool Output::Commit() {
  if (!Flush()) return false;
  if (fd_ == 1) return true;
  const int fd = fd_;
  // Cleared before the close, so that Discard cannot close the descriptor a second time.
  fd_ = -1;
  // Some write errors show only at close, so it is checked before the rename. After a failure here
  // or in the rename, `temporary_` is still set and Discard removes the file, leaving the target
  // as it was.
  if (close(fd) != 0) return Failed(errno);
  if (!temporary_.empty()) {
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return Failed(errno);
    temporary_.clear();
    ForgetTemporary();
  }
  return true;
}

// Drops buffered bytes unwritten. It may be called repeatedly, and after a successful Commit it
// finds nothing to do, so the destructor can call it unconditionally.
void Output::Discard() {
  if (fd_ > 1) close(fd_);
  if (fd_ > 1 || !temporary_.empty()) fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
    ForgetTemporary();
  }
}

// ---- progress ----

Progress::Progress(int mode, int64_t total) : enabled_(mode != 0 && isatty(2)), always_(mode == 1), total_(total) {
  // A size known to be small rules the bar out here; an unknown one (-1) is judged in Update by
  // the bytes read so far.
  if (!always_ && total_ >= 0 && total_ <= kProgressThreshold) enabled_ = false;
  start_ = Now();
}

void Progress::Update(uint64_t done) {
  if (!enabled_) return;
  if (!always_ && total_ < 0 && done <= static_cast<uint64_t>(kProgressThreshold)) return;
  const double now = Now();
  // The first draw does not wait for the interval.
  if (shown_ && now - last_draw_ < kProgressInterval) return;
  last_draw_ = now;
  Draw(done);
}

// Draws whatever the interval, so the last figures are the final ones.
void Progress::Finish(uint64_t done) {
  if (!shown_) return;
  Draw(done);
  WriteFully(2, "\n", 1);
}

void Progress::Draw(uint64_t done) {
  shown_ = true;
  const double elapsed = Now() - start_;
  const double mb = static_cast<double>(done) / 1e6;
  const double rate = elapsed > 0 ? mb / elapsed : 0.0;
  const unsigned seconds = static_cast<unsigned>(elapsed);
  char line[160];
  // An unknown or zero total has no share to show, and zero would be divided by.
  if (total_ > 0) {
    const double part = static_cast<double>(done) / static_cast<double>(total_);
    // Rounded to the nearest mark: 40 of 160 MB is 0.25, and 7.5 + 0.5 fills 8 of the 30 places.
    const int width = 30, filled = static_cast<int>(part * width + 0.5);
    char bar[width + 1];
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '-';
    bar[width] = 0;
    // The carriage return draws over the previous line, and the closing escape sequence erases
    // what a longer one left behind.
    std::snprintf(line, sizeof line, "\rkoriva: [%s] %3d%%  %.0f of %.0f MB  %.1f MB/s  %u:%02u\033[K", bar,
                  static_cast<int>(part * 100), mb, static_cast<double>(total_) / 1e6, rate, seconds / 60,
                  seconds % 60);
  } else {
    std::snprintf(line, sizeof line, "\rkoriva: %.0f MB  %.1f MB/s  %u:%02u\033[K", mb, rate, seconds / 60,
                  seconds % 60);
  }
  WriteFully(2, line, std::strlen(line));
}

}  // namespace koriva_cli
