// UTF-16 units encoded to UTF-8 as a converter writes them, for the
// writers that make UTF-8 output straight from their steps' pieces rather
// than through a UTF-16 text.
#ifndef TVR_PLATFORM_UTF8_SINK_H
#define TVR_PLATFORM_UTF8_SINK_H

#include <cstddef>
#include <cstdint>

#include "platform/utf8_sequence.h"

namespace tvr {

// UTF-16 units to UTF-8 one at a time, as platform::Utf16ToUtf8 writes
// the whole: a high surrogate waits for the unit after it, a lone one
// becomes U+FFFD, and the first character that does not fit with the
// terminator ends the text.
class Utf8Sink {
 public:
  Utf8Sink(char* output, int32_t capacity, char16_t pending = 0)
      : out_(reinterpret_cast<unsigned char*>(output)), capacity_(capacity), pending_(pending) {}

  // False once a character did not fit.
  bool Put(char16_t u) {
    if (pending_ != 0) {
      const char16_t units[2] = {pending_, u};
      pending_ = 0;
      const bool low = u >= 0xDC00 && u <= 0xDFFF;
      if (!Encode(units, low ? 2 : 1)) return false;
      if (low) return true;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      pending_ = u;
      return true;
    }
    return Encode(&u, 1);
  }
  bool Finish() { return pending_ == 0 || Encode(&pending_, 1); }
  // Puts a step's units; false where the text ends among them: at a
  // character that does not fit, or at a zero unit, which ends the UTF-16
  // text (finished there).
  bool PutAll(const char16_t* units, int32_t n) {
    int32_t i = 0;
    while (i < n && units[i] != 0 && Put(units[i])) ++i;
    if (i == n) return true;
    if (units[i] == 0) Finish();
    return false;
  }
  // Writes the terminator after the bytes written: their number.
  int32_t Terminate() {
    out_[written_] = 0;
    return written_;
  }

  bool Pending() const { return pending_ != 0; }
  char16_t PendingUnit() const { return pending_; }
  unsigned char* At() { return out_ + written_; }
  int32_t Room() const { return capacity_ - written_; }
  void Advance(int32_t n) { written_ += n; }
  int32_t Written() const { return written_; }

 private:
  bool Encode(const char16_t* s, std::size_t available) {
    int32_t units;
    if (written_ + platform::Utf8LengthOf(s, available, units) + 1 > capacity_) return false;
    int32_t bytes;
    bool replaced;
    platform::EncodeUtf8Sequence(s, available, out_ + written_, bytes, replaced);
    written_ += bytes;
    return true;
  }

  unsigned char* out_;
  int32_t capacity_;
  int32_t written_ = 0;
  char16_t pending_ = 0;
};

}  // namespace tvr

#endif  // TVR_PLATFORM_UTF8_SINK_H
