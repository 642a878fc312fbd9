// Unicode text read into TvrCode and written back: the conversions between
// the Unicode formats (UTF-16 and UTF-8, either way and each to itself).
//
// Most units come back as they are, so most of such a conversion is a
// copy.  Each unit has a kind, found by running the Unicode converter's
// own steps on it (alone, and beside every unit whose steps could take
// it) when the table is built:
//   kChanged  the unit alone does not come back as it is (the au sign,
//             the atomic chillus, the ASCII quotes, the surrogates, ...)
//   pairs     a pair of units, each of which comes back alone, that does
//             not come back as it is (the two-part vowel signs, a u and a
//             joiner, two curly quotes, a virama and a vowel after a
//             consonant): its first unit is the first of a class of pairs,
//             the second the second of it (a class: first units that
//             stop before the same seconds)
// Text with no kChanged unit and no first of a class followed by a second
// of it is copied.  Around the units that are not, the text is converted the
// general way, step by step, from the space before them to the space after
// them: no step takes a space together with another unit, and none looks
// past a space for what it writes (checked when the table is built, from
// the converter's tables), so a text cut after its spaces converts as the
// concatenation of its parts.  tests/unicode/unicode_round_trip_test.cpp
// compares the result with the general conversion on every unit, every
// pair of the units the steps look at, triples of them, and real text.
#ifndef TVR_UNICODE_UNICODE_ROUND_TRIP_H
#define TVR_UNICODE_UNICODE_ROUND_TRIP_H

#include <cstdint>

namespace tvr {

class CMal_TvrCode_UNICODE;

class UnicodeRoundTrip {
 public:
  // A unit's kind: kChanged, or which classes of pairs it is the first of
  // (bits 0 to 6) and the second of (the same, from kSecondShift on).
  static constexpr uint16_t kCopied = 0;
  static constexpr unsigned kClasses = 7;
  static constexpr unsigned kSecondShift = 7;
  static constexpr uint16_t kFirsts = (1u << kClasses) - 1;
  static constexpr uint16_t kChanged = 0x8000;

  // Fills the kinds from `c`'s steps and tables.  Leaves the round trip
  // unusable (every call returns -1) where the converter's tables let a
  // step take or look past a space.
  void Build(const CMal_TvrCode_UNICODE& c);

  // The `n` units at `in` (terminated there) read into TvrCode and written
  // back, as UTF-16 into `out` of `capacity` units or as UTF-8 into `out`
  // of `capacity` bytes, terminator included.  `codes` holds the TvrCode
  // of the parts converted the general way: as much as the whole text
  // needs.  Returns the units (bytes) written, or -1 where the result does
  // not fit whole or the round trip is unusable: the caller then converts
  // the general way, which decides where a result that does not fit ends.
  int32_t ToUtf16(const CMal_TvrCode_UNICODE& c, const char16_t* in, int32_t n, char16_t* out, int32_t capacity,
                  char* codes) const;
  int32_t ToUtf8(const CMal_TvrCode_UNICODE& c, const char16_t* in, int32_t n, char* out, int32_t capacity,
                 char* codes) const;

  uint16_t KindOf(char16_t u) const { return kinds_[u]; }
  bool Usable() const { return usable_; }

 private:
  template <class Out>
  int32_t Run(const CMal_TvrCode_UNICODE& c, const char16_t* in, int32_t n, Out& out, char* codes) const;

  uint16_t kinds_[0x10000] = {};
  bool usable_ = false;
};

}  // namespace tvr

#endif  // TVR_UNICODE_UNICODE_ROUND_TRIP_H
