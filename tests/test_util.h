// Helpers shared by the test files: byte strings written as hex, UTF-16
// literals, output buffers with guard units after the capacity, and the
// hunspell-ml word list.
#ifndef TVR_TESTS_TEST_UTIL_H
#define TVR_TESTS_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tvr_test {

// Units written as hex, `digits` hex digits a unit; anything that is not a
// hex digit separates.
template <class Unit>
std::basic_string<Unit> ParseHexUnits(const char* hex, int digits) {
  std::basic_string<Unit> out;
  unsigned v = 0;
  int n = 0;
  for (const char* p = hex; *p != 0; ++p) {
    const char c = *p;
    const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) continue;
    v = v * 16 + static_cast<unsigned>(d);
    if (++n == digits) {
      out.push_back(static_cast<Unit>(v));
      v = 0;
      n = 0;
    }
  }
  return out;
}

// "7A 64 FF" -> the bytes 0x7A 0x64 0xFF.
inline std::string Bytes(const char* hex) { return ParseHexUnits<char>(hex, 2); }

// "0D15 FFFD" -> the UTF-16 units 0x0D15 0xFFFD.
inline std::u16string Units(const char* hex) { return ParseHexUnits<char16_t>(hex, 4); }

// Bytes as "7A 64 FF", for failure messages.
inline std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out.push_back(' ');
    out += buf;
  }
  return out;
}

inline std::string Hex(const std::u16string& s) {
  std::string out;
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    if (!out.empty()) out.push_back(' ');
    out += buf;
  }
  return out;
}

// An output buffer of `capacity` units followed by guard units; Check()
// fails the test when anything was written past the capacity or when the
// text is not terminated within it.
template <class Unit>
class GuardedBuffer {
 public:
  static constexpr int kGuard = 16;
  static constexpr Unit kFill = static_cast<Unit>(0x5A);

  explicit GuardedBuffer(int32_t capacity) : capacity_(capacity), data_(static_cast<size_t>(capacity) + kGuard, kFill) {}

  Unit* data() { return data_.data(); }
  int32_t capacity() const { return capacity_; }

  // The terminated text inside the capacity.
  std::basic_string<Unit> Text() const {
    std::basic_string<Unit> s;
    for (int32_t i = 0; i < capacity_ && data_[static_cast<size_t>(i)] != 0; ++i) s.push_back(data_[static_cast<size_t>(i)]);
    return s;
  }

  ::testing::AssertionResult Check() const {
    for (int i = 0; i < kGuard; ++i)
      if (data_[static_cast<size_t>(capacity_) + i] != kFill)
        return ::testing::AssertionFailure() << "guard unit " << i << " past capacity " << capacity_ << " overwritten";
    for (int32_t i = 0; i < capacity_; ++i)
      if (data_[static_cast<size_t>(i)] == 0) return ::testing::AssertionSuccess();
    if (capacity_ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no terminator within capacity " << capacity_;
  }

 private:
  int32_t capacity_;
  std::vector<Unit> data_;
};

// What GoogleTest's stdout capture gives back for `text`: on Windows it
// reads its capture file in text mode, turning "\r\n" into "\n" (the DLL
// host test checks the exact bytes through a pipe).
inline std::string AsCaptured(std::string text) {
#if defined(_WIN32)
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p)) text.erase(p, 1);
#endif
  return text;
}

// The hunspell-ml word list (one UTF-8 word a line), as written by
// make_corpus.py.  Its path comes from TVR_WORDLIST; the test command sets
// it.  Fails the calling test, never skips, when the list is missing.
inline std::vector<std::string> LoadWordList() {
  std::vector<std::string> words;
  const char* path = std::getenv("TVR_WORDLIST");
  if (path == nullptr || *path == 0) {
    ADD_FAILURE() << "TVR_WORDLIST is not set: run the tests through scripts/test.sh, which builds the "
                     "word list from the hunspell-ml dictionary";
    return words;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "word list " << path << " not found (install hunspell-ml and run tools/make_corpus.py)";
    return words;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) words.push_back(line);
  }
  if (words.empty()) ADD_FAILURE() << "word list " << path << " is empty";
  return words;
}

// The first `count` lines (without their line ends) of the running-text
// corpus written by make_corpus.py, whose path comes from TVR_CORPUS.  Fails
// the calling test, never skips, when the corpus is missing.
inline std::vector<std::string> LoadCorpusLines(std::size_t count) {
  std::vector<std::string> lines;
  const char* path = std::getenv("TVR_CORPUS");
  if (path == nullptr || *path == 0) {
    ADD_FAILURE() << "TVR_CORPUS is not set: run the tests through scripts/test.sh, which builds the corpus";
    return lines;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "corpus " << path << " not found (run tools/make_corpus.py)";
    return lines;
  }
  std::string line;
  while (lines.size() < count && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) ADD_FAILURE() << "corpus " << path << " is empty";
  return lines;
}

}  // namespace tvr_test

#endif  // TVR_TESTS_TEST_UTIL_H
