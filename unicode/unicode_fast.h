// Fast paths of the Malayalam Unicode converter's steps: tables indexed by
// the step's first unit (and, after a consonant, the unit after it) that
// hold the piece the general step writes there, derived from the general
// step itself when the converter is built.
//
// An entry holds only where the result is decided by the units it is
// indexed by and the class of the unit after them: every table of the
// converter finds the same record for every text that starts with them and
// goes on with a unit of an accepted class, and the general step writes the
// entry's piece there.  Class 0 is the "neutral" units (ones that start a
// step of their own: a consonant letter, printable ASCII, the anusvara and
// visarga; for TvrCode consonant codes and 0x20..0x5D); the other classes
// are single units that often follow (line ends and tabs, the joiners, the
// independent vowels and atomic chillus; the TvrCode joiner, separator,
// vowel codes and escape), each accepted where the tables are decided
// whatever comes after it.  Everything else goes to the
// general step.  tests/unicode/unicode_fast_test.cpp compares both on every
// first unit x every following unit x every unit after that.
//
// The tables stay small enough for the first-level cache: UTF-16 units are
// indexed through four regions of 128 (ASCII, the Malayalam block, the
// general punctuation with the joiners, and an empty one for every other
// unit), and the pairs only through the columns that occur.  The loops
// find a unit's slot in a table of all units (kUnitSlots), of which they
// read only the lines of the units that occur.
#ifndef TVR_UNICODE_UNICODE_FAST_H
#define TVR_UNICODE_UNICODE_FAST_H

#include <cstdint>
#include <cstring>

#include "core/step_loop.h"

namespace tvr {

class CMal_TvrCode_UNICODE;

// The slot of the first unit of each 128 in the reading tables: ASCII, the
// Malayalam block and the general punctuation have a region of their own,
// every other unit shares the empty one.
struct UnicodeRegionBases {
  uint16_t base[512];
};
constexpr uint16_t kEmptyRegion = 3 * 128;
constexpr UnicodeRegionBases MakeUnicodeRegionBases() {
  UnicodeRegionBases r{};
  for (unsigned i = 0; i < 512; ++i)
    r.base[i] = i == 0x0000 >> 7 ? 0 : i == 0x0D00 >> 7 ? 1 * 128 : i == 0x2000 >> 7 ? 2 * 128 : kEmptyRegion;
  return r;
}
inline constexpr UnicodeRegionBases kRegionBases = MakeUnicodeRegionBases();

// The slot of every unit, for the loops: one load a unit, of which only the
// lines of the units that occur are read.
struct UnicodeUnitSlots {
  uint16_t slot[0x10000];
};
constexpr UnicodeUnitSlots MakeUnicodeUnitSlots() {
  UnicodeUnitSlots r{};
  for (unsigned u = 0; u < 0x10000; ++u) r.slot[u] = static_cast<uint16_t>(kRegionBases.base[u >> 7] | (u & 0x7Fu));
  return r;
}
inline constexpr UnicodeUnitSlots kUnitSlots = MakeUnicodeUnitSlots();

class UnicodeFastPaths {
 public:
  // Units an entry's piece is copied with, its length aside.
  static constexpr int32_t kReadPad = 8;
  static constexpr int32_t kWritePad = 4;

  // The piece, padded to a fixed copy, the units taken and the classes of
  // the unit after them with which the entry holds (none: no entry).
  struct ReadEntry {
    char units[kReadPad];
    uint8_t length;
    uint8_t consumed;
    uint16_t unused;
    uint32_t follow;
  };
  struct WriteEntry {
    char16_t units[kWritePad];
    uint8_t length;
    uint8_t consumed;
    uint16_t unused;
    uint32_t follow;
  };

  // A writing entry's piece in UTF-8, padded to a fixed copy; not `plain`
  // where the piece holds a surrogate, which UTF-8 writes by its
  // neighbours.
  static constexpr int32_t kUtf8Pad = 3 * kWritePad;
  struct Utf8Entry {
    char bytes[kUtf8Pad];
    uint8_t length;
    uint8_t plain;
    uint8_t units;  // the piece's length in UTF-16 units
    uint8_t unused;
  };

  // Fills the tables from `c`'s general steps and tables.
  void Build(const CMal_TvrCode_UNICODE& c);

  // One reading step at `at` as the general step takes it, or 0 (nothing
  // written) when the tables do not decide it.  Writes up to 8 units at
  // the piece's end, of which the piece keeps its length.
  int32_t Read(const char16_t* at, Piece<char>& piece) const {
    const ReadEntry* e = ReadAt(at);
    if (e == nullptr) return 0;
    std::memcpy(piece.units + piece.length, e->units, kReadPad);
    piece.length += e->length;
    return e->consumed;
  }

  // One writing step at `at` (TvrCode, the chillus as sequences), or 0.
  // Writes up to 4 units at the piece's end.
  int32_t Write(const char* at, Piece<char16_t>& piece) const {
    const WriteEntry* e = WriteAt(at);
    if (e == nullptr) return 0;
    std::memcpy(piece.units + piece.length, e->units, kWritePad * sizeof(char16_t));
    piece.length += e->length;
    return e->consumed;
  }

  // The entry that takes the step at `at`, or null.
  const ReadEntry* ReadAt(const char16_t* at) const {
    const unsigned s0 = Slot(at[0]), s1 = Slot(at[1]);
    const ReadEntry* e = &readEntries_[s0];
    if ((e->follow >> readClass_[s1]) & 1u) return e;
    e = &readEntries_[readRowBase_[s0] + readColumn_[s1]];
    if (e->follow == 0 || !((e->follow >> readClass_[Slot(at[2])]) & 1u)) return nullptr;
    return e;
  }
  const WriteEntry* WriteAt(const char* at) const {
    const unsigned char b0 = static_cast<unsigned char>(at[0]), b1 = static_cast<unsigned char>(at[1]);
    const WriteEntry* e = &writeEntries_[b0];
    if ((e->follow >> writeClass_[b1]) & 1u) return e;
    e = &writeEntries_[writeRowBase_[b0] + writeColumn_[b1]];
    if (e->follow == 0 || !((e->follow >> writeClass_[static_cast<unsigned char>(at[2])]) & 1u)) return nullptr;
    return e;
  }

  // The same for the loops, without a branch on which entry it is: the
  // entry of the first unit or of the pair, in `takes` whether it takes
  // the step, and in `consumed` the units it takes then (from the indexes,
  // not the entry, to keep the entry's load off the chain of steps).
  // at[2] must be readable (at[1] need not be the end).
  const ReadEntry& ReadCandidate(const char16_t* at, bool& takes, int32_t& consumed) const {
    const unsigned s0 = kUnitSlots.slot[at[0]], s1 = kUnitSlots.slot[at[1]], s2 = kUnitSlots.slot[at[2]];
    const unsigned pair = readRowBase_[s0] + readColumn_[s1];
    const unsigned first = (readFollow_[s0] >> readClass_[s1]) & 1u;
    const unsigned second = (readFollow_[pair] >> readClass_[s2]) & 1u;
    takes = (first | second) != 0;
    consumed = static_cast<int32_t>(2 - first);
    return readEntries_[pair ^ ((pair ^ s0) & (0u - first))];
  }
  const WriteEntry& WriteCandidate(const char* at, bool& takes, int32_t& consumed) const {
    return writeEntries_[WriteIndex(at, takes, consumed)];
  }
  // The same entry's piece in UTF-8.
  const Utf8Entry& WriteUtf8Candidate(const char* at, bool& takes, int32_t& consumed) const {
    return writeUtf8_[WriteIndex(at, takes, consumed)];
  }

  // Takes the run of units at `at` whose reading step takes only the unit
  // and writes the same piece whatever follows (ASCII punctuation, the
  // space, and the letters and digits as escapes), at most `n` of them,
  // writing their pieces at `out` while a padded piece fits before
  // `limit`; returns the units taken and in `made` the units written.
  // Checks two units first, to leave a lone space to the steps.  at[0] and
  // at[1] must be readable.
  int32_t ReadRun(const char16_t* at, int32_t n, char* out, const char* limit, int32_t& made) const {
    // One branch in running Malayalam text, where a run of steps often
    // starts at a space but seldom at two ASCII units.
    if ((at[0] | at[1]) >= 0x80) return 0;
    if ((readUnits_[at[0]].length == 0) | (readUnits_[at[1]].length == 0)) return 0;
    return CopyRun(at, n, out, limit, made);
  }
  // The piece the reading step writes at an ASCII unit, taking only it
  // whatever follows: its length, or 0 where there is none, and its units.
  int32_t ReadUnitPiece(char16_t u, const char*& units) const {
    if (u >= 0x80) return 0;
    units = readUnits_[u].units;
    return readUnits_[u].length;
  }

  // Whether a unit counts as neutral after a step's units.
  bool ReadNeutral(char16_t u) const { return readClass_[Slot(u)] == 0; }
  bool WriteNeutral(unsigned char b) const { return writeClass_[b] == 0; }

 private:
  unsigned WriteIndex(const char* at, bool& takes, int32_t& consumed) const {
    const unsigned b0 = static_cast<unsigned char>(at[0]), b1 = static_cast<unsigned char>(at[1]),
                   b2 = static_cast<unsigned char>(at[2]);
    const unsigned pair = writeRowBase_[b0] + writeColumn_[b1];
    const unsigned first = (writeFollow_[b0] >> writeClass_[b1]) & 1u;
    const unsigned second = (writeFollow_[pair] >> writeClass_[b2]) & 1u;
    takes = (first | second) != 0;
    consumed = static_cast<int32_t>(2 - first);
    return pair ^ ((pair ^ b0) & (0u - first));
  }

  static constexpr int kRegions = 4;        // ASCII, Malayalam, punctuation, none
  static constexpr int kSlots = kRegions * 128;
  static constexpr int kNever = 31;         // the class no entry accepts
  static constexpr int kMaxReadRows = 0x0D3A - 0x0D15 + 1;   // the consonant letters, and none
  static constexpr int kMaxWriteRows = 0xA2 - 0x7A + 1;      // the consonant codes, and none
  static constexpr int kMaxColumns = 0x80 + 1;

  int32_t CopyRun(const char16_t* at, int32_t n, char* out, const char* limit, int32_t& made) const;

  static unsigned Slot(char16_t u) { return kRegionBases.base[u >> 7] | (u & 0x7Fu); }

  // The entries of the first units by slot, then the pairs, a row of
  // columns for each consonant after an empty row 0 (column 0 empty too).
  ReadEntry readEntries_[kSlots + kMaxReadRows * kMaxColumns] = {};
  uint8_t readClass_[kSlots] = {};
  uint16_t readRowBase_[kSlots] = {};  // where the row of a slot's pairs starts
  uint8_t readColumn_[kSlots] = {};    // 0: no pair has it second
  WriteEntry writeEntries_[256 + kMaxWriteRows * kMaxColumns] = {};
  Utf8Entry writeUtf8_[256 + kMaxWriteRows * kMaxColumns] = {};  // beside writeEntries_
  uint8_t writeClass_[256] = {};
  uint16_t writeRowBase_[256] = {};
  uint8_t writeColumn_[256] = {};
  // The entries' follow bits apart, for the loops.
  uint32_t readFollow_[sizeof readEntries_ / sizeof readEntries_[0]] = {};
  uint32_t writeFollow_[sizeof writeEntries_ / sizeof writeEntries_[0]] = {};
  // The pieces of the units read alone (ReadRun), length 0 for the rest.
  struct ReadUnit {
    char units[kReadPad];
    uint8_t length;
  };
  ReadUnit readUnits_[0x80] = {};
};

}  // namespace tvr

#endif  // TVR_UNICODE_UNICODE_FAST_H
