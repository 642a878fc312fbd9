// Fast paths of the Malayalam Unicode converter's steps: tables indexed by
// the step's first unit (and, after a consonant, the unit after it) that
// hold the piece the general step writes there, derived from the general
// step itself when the converter is built.
//
// An entry exists only where the result is decided by the units it is
// indexed by: every table of the converter finds the same record for every
// text that starts with them and goes on with a "neutral" unit (one that
// starts a step of its own: a consonant letter, ASCII, a control character,
// the anusvara and visarga; for TvrCode consonant codes and 0x01..0x5D),
// and the fast path is taken only when such a unit follows.  Everything
// else (vowel signs, viramas, joiners, escapes, the end of the text) goes
// to the general step.  tests/unicode/unicode_fast_test.cpp compares both
// on every first unit x every following unit x every unit after that.
#ifndef TVR_UNICODE_UNICODE_FAST_H
#define TVR_UNICODE_UNICODE_FAST_H

#include <cstdint>
#include <cstring>

#include "core/step_loop.h"

namespace tvr {

class CMal_TvrCode_UNICODE;

class UnicodeFastPaths {
 public:
  // Fills the tables from `c`'s general steps and tables.
  void Build(const CMal_TvrCode_UNICODE& c);

  // One reading step at `at` as the general step takes it, or 0 (nothing
  // written) when the tables do not decide it.
  int32_t Read(const char16_t* at, Piece<char>& piece) const {
    const char16_t u0 = at[0];
    if (u0 >= kReadUnits) return 0;
    const ReadEntry* e = &readFirst_[u0];
    const char16_t u1 = at[1];
    if (!(u1 < kReadUnits && readNeutral_[u1])) {
      // A consonant and the sign or virama after it, then a neutral unit.
      const unsigned column = static_cast<unsigned>(u1) - kReadPairFirst;
      if (e->row == 0 || column >= kReadPairColumns) return 0;
      const char16_t u2 = at[2];
      if (!(u2 < kReadUnits && readNeutral_[u2])) return 0;
      e = &readPairs_[e->row - 1][column];
    }
    std::memcpy(piece.units + piece.length, e->bytes, sizeof e->bytes);
    piece.length += e->length;
    return e->consumed;
  }

  // One writing step at `at` (TvrCode, the chillus as sequences), or 0.
  int32_t Write(const char* at, Piece<char16_t>& piece) const {
    const unsigned char b0 = static_cast<unsigned char>(at[0]);
    const WriteEntry* e = &writeFirst_[b0];
    const unsigned char b1 = static_cast<unsigned char>(at[1]);
    if (!writeNeutral_[b1]) {
      const unsigned column = static_cast<unsigned>(b1) - kWritePairFirst;
      if (e->row == 0 || column >= kWritePairColumns) return 0;
      if (!writeNeutral_[static_cast<unsigned char>(at[2])]) return 0;
      e = &writePairs_[e->row - 1][column];
    }
    std::memcpy(piece.units + piece.length, e->units, sizeof e->units);
    piece.length += e->length;
    return e->consumed;
  }

  // Whether a unit counts as neutral after a step's units.
  bool ReadNeutral(char16_t u) const { return u < kReadUnits && readNeutral_[u] != 0; }
  bool WriteNeutral(unsigned char b) const { return writeNeutral_[b] != 0; }

  // The units the tables cover.
  static constexpr char16_t kReadUnits = 0x0D80;
  static constexpr char16_t kReadPairFirst = 0x0D00;
  static constexpr unsigned kReadPairColumns = 0x80;
  static constexpr unsigned kWritePairFirst = 0x5E;  // the joiner, the separator, the vowel codes
  static constexpr unsigned kWritePairColumns = 0x7A - 0x5E;

 private:
  // The piece, padded to a fixed copy; consumed 0: not decided here.
  struct ReadEntry {
    char bytes[8];
    uint8_t length;
    uint8_t consumed;
    uint8_t row;  // 1 + the row of pairs of a consonant, or 0
  };
  struct WriteEntry {
    char16_t units[4];
    uint8_t length;
    uint8_t consumed;
    uint8_t row;
  };
  static constexpr int kReadRows = 0x0D3A - 0x0D15;  // the consonant letters
  static constexpr int kWriteRows = 0xA2 - 0x7A;     // the consonant codes

  ReadEntry readFirst_[kReadUnits] = {};
  ReadEntry readPairs_[kReadRows][kReadPairColumns] = {};
  uint8_t readNeutral_[kReadUnits] = {};
  WriteEntry writeFirst_[256] = {};
  WriteEntry writePairs_[kWriteRows][kWritePairColumns] = {};
  uint8_t writeNeutral_[256] = {};
};

}  // namespace tvr

#endif  // TVR_UNICODE_UNICODE_FAST_H
