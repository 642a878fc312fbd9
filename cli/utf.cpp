// The tool's UTF-8 <-> UTF-16 codec (see utf.h).
#include "utf.h"

namespace koriva_cli {

namespace {

// One UTF-16 unit, but three bytes once PutUtf8 writes it; the Room functions leave space for
// both.
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char16_t* Utf8ToUtf16::Replace(char16_t* out, char16_t* begin) {
  // Only the first replacement sets the offset. `written_` covers earlier calls and `out - begin`
  // this one, so the sum is taken before `out` moves on.
  if (replaced_++ == 0) first_at_ = written_ + static_cast<uint64_t>(out - begin);
  *out++ = kReplacement;
  return out;
}

size_t Utf8ToUtf16::Decode(const unsigned char* in, size_t n, bool last, char16_t* out) {
  char16_t* const begin = out;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = in[i];
    if (need_ > 0) {
      if (b >= low_ && b <= high_) {
        code_ = (code_ << 6) | (b & 0x3Fu);
        // Only the second byte of a sequence can have a narrowed range; later ones take the full
        // 80..BF.
        low_ = 0x80, high_ = 0xBF;
        if (--need_ > 0) continue;
        // F0 9F 98 80 gives 0x1F600: less 0x10000 that is 0xF600, whose top bits 0x3D make D83D
        // and low ten bits 0x200 make DE00.
        if (code_ < 0x10000) {
          *out++ = static_cast<char16_t>(code_);
        } else {
          *out++ = static_cast<char16_t>(0xD800 + ((code_ - 0x10000) >> 10));
          *out++ = static_cast<char16_t>(0xDC00 + ((code_ - 0x10000) & 0x3FF));
        }
        continue;
      }
      // The sequence so far is a maximal subpart: one U+FFFD for it, and
      // this byte starts afresh.
      out = Replace(out, begin);
      need_ = 0;
      // A lead byte below sets at most one bound, so a range left narrowed would wrongly refuse
      // bytes of the next sequence: after E0 41, `low_` would still be A0 and C3 80 would fail.
      low_ = 0x80, high_ = 0xBF;
    }
    // The lead bytes of the well-formed sequences (the Unicode Standard,
    // table 3-7): E0, ED, F0 and F4 narrow the range of the second byte,
    // which keeps out overlong forms, surrogates and values past U+10FFFF.
    if (b < 0x80) {
      *out++ = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      code_ = b & 0x1Fu, need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code_ = b & 0x0Fu, need_ = 2;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code_ = b & 0x07u, need_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      out = Replace(out, begin);  // a continuation byte without a lead, C0, C1, F5..FF
    }
  }
  if (last && need_ > 0) {
    out = Replace(out, begin);
    need_ = 0;
    low_ = 0x80, high_ = 0xBF;
  }
  const size_t made = static_cast<size_t>(out - begin);
  // Added only now, since Replace counts this call's units itself.
  written_ += made;
  return made;
}

// Does not check for surrogates: Encode passes only scalar values. U+20AC becomes E2 82 AC.
unsigned char* PutUtf8(unsigned char* out, uint32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return out;
}

size_t Utf16ToUtf8::Encode(const char16_t* in, size_t n, bool last, unsigned char* out) {
  unsigned char* const begin = out;
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = in[i];
    if (pending_ != 0) {
      const char16_t high = pending_;
      // Cleared before `u` is tested, because `u` may be a high surrogate that has to wait in its
      // turn: D83D D83D DE00 gives U+FFFD, then U+1F600.
      pending_ = 0;
      if (IsLowSurrogate(u)) {
        out = PutUtf8(out, 0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (u - 0xDC00));
        continue;
      }
      ++replaced_;
      out = PutUtf8(out, kReplacement);
    }
    if (IsHighSurrogate(u)) {
      pending_ = u;
    } else if (IsLowSurrogate(u)) {
      ++replaced_;
      out = PutUtf8(out, kReplacement);
    } else {
      out = PutUtf8(out, u);
    }
  }
  // Without `last` the high surrogate stays in `pending_`, uncounted, for the next call to settle.
  if (last && pending_ != 0) {
    pending_ = 0;
    ++replaced_;
    out = PutUtf8(out, kReplacement);
  }
  return static_cast<size_t>(out - begin);
}

}  // namespace koriva_cli
