// The tool's UTF-8 <-> UTF-16 codec, for the formats that the library reads
// and writes as UTF-16 (UNICODE, COLLCODE, ISO15919) and the tool as UTF-8
// text.
//
// Both directions stream: a sequence cut between two pieces is held and
// completed by the next piece, so the result does not depend on where the
// text is cut.  Ill-formed input becomes U+FFFD, one for each maximal
// subpart of an ill-formed sequence (the Unicode Standard's recommended
// practice, as ICU and the WHATWG decoder do), and every replacement is
// counted: the tool reports them as lost characters.
#ifndef KORIVA_CLI_UTF_H
#define KORIVA_CLI_UTF_H

#include <cstddef>
#include <cstdint>

namespace koriva_cli {

class Utf8ToUtf16 {
 public:
  // Units that Decode may write for `n` more bytes.
  static constexpr size_t Room(size_t n) { return n + 4; }

  // Decodes `n` bytes into `out` (room for Room(n) units) and returns the
  // units written.  `last` says that the text ends here: a sequence still
  // incomplete becomes U+FFFD.
  size_t Decode(const unsigned char* in, size_t n, bool last, char16_t* out);

  uint64_t replaced() const { return replaced_; }
  // The offset, in units written since construction, of the first U+FFFD
  // that replaced ill-formed input (when replaced() > 0).
  uint64_t first_replaced_at() const { return first_at_; }

 private:
  char16_t* Replace(char16_t* out, char16_t* begin);

  uint64_t written_ = 0;   // units written before the current call
  uint64_t replaced_ = 0;
  uint64_t first_at_ = 0;
  uint32_t code_ = 0;      // bits of the sequence in progress
  int need_ = 0;           // continuation bytes it still needs
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
};

class Utf16ToUtf8 {
 public:
  // Bytes that Encode may write for `n` more units.
  static constexpr size_t Room(size_t n) { return 3 * n + 3; }

  // Encodes `n` units into `out` (room for Room(n) bytes) and returns the
  // bytes written.  A surrogate without its partner becomes U+FFFD; a high
  // surrogate at the end of a piece waits for the next unless `last`.
  size_t Encode(const char16_t* in, size_t n, bool last, unsigned char* out);

  uint64_t replaced() const { return replaced_; }

 private:
  uint64_t replaced_ = 0;
  char16_t pending_ = 0;  // a high surrogate waiting for its low one
};

// Writes `c` (a scalar value) as UTF-8 and returns the byte after it.
unsigned char* PutUtf8(unsigned char* out, uint32_t c);

}  // namespace koriva_cli

#endif  // KORIVA_CLI_UTF_H
