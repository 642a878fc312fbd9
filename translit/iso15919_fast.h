// A fast path for the ISO 15919 (UTF-16) reading step: a table indexed by
// the unit at the step's position, for the units of Basic Latin, Latin
// Extended-A and Latin Extended Additional (ṭ, ṇ, ḷ, ...), that holds the TvrCode the general step writes there, and
// the set of units after it (from the same range) for which it writes
// exactly that and takes only the one unit.  It is built from the general
// step itself once the romanization table is filled.
//
// An entry holds only where the table's first match is decided by the two
// units (KeyIndex, as PrefixDecided over the records would say), so
// nothing after them changes the step.  The tests compare the table with
// the general step on every unit x every unit after it x every unit after
// that, combining marks among them.
#ifndef TVR_TRANSLIT_ISO15919_FAST_H
#define TVR_TRANSLIT_ISO15919_FAST_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/step_loop.h"

namespace tvr {
namespace translit {

class Iso15919ReadTable {
 public:
  // Units the table covers, at the step's position and after it: below
  // kLow, and the kHigh units from kHighFirst, in slots 0..kSlots-1.
  static constexpr char16_t kLow = 0x180;
  static constexpr char16_t kHighFirst = 0x1E00;
  static constexpr char16_t kHigh = 0x100;
  static constexpr unsigned kSlots = kLow + kHigh;
  static unsigned Slot(char16_t u) {
    if (u < kLow) return u;
    const unsigned high = static_cast<unsigned>(u - kHighFirst);
    return high < kHigh ? kLow + high : kSlots;
  }
  static char16_t UnitOf(unsigned slot) {
    return static_cast<char16_t>(slot < kLow ? slot : kHighFirst + (slot - kLow));
  }

  // `records` are the reverse records the general step looks up (keys the
  // romanization), `step(const char16_t* at, Piece<char>&) -> consumed` the
  // general step.
  template <class Step>
  void Build(const std::vector<SConversionByte2Word>& records, Step&& step) {
    std::memset(entries_, 0, sizeof entries_);
    KeyIndex<char16_t> keys;
    keys.Add(records);
    keys.Sort();
    // Control characters go by runs: not here.
    for (unsigned s0 = 0x20; s0 < kSlots; ++s0) {
      const char16_t u0 = UnitOf(s0);
      const KeyIndex<char16_t>::Group group = keys.GroupOf(u0);
      auto decided = [&](char16_t u1) {
        const char16_t prefix[2] = {u0, u1};
        return keys.Decided(group, prefix, 2, [](char16_t) { return true; });
      };
      Entry& e = entries_[s0];
      Piece<char> first;
      const char16_t text[] = {u0, u' ', u' ', u' ', 0};
      if (!decided(u' ') || step(text, first) != 1 || first.length > kBytes) continue;
      std::memcpy(e.bytes, first.units, static_cast<size_t>(first.length));
      e.length = static_cast<uint8_t>(first.length);
      for (unsigned s1 = 0; s1 < kSlots; ++s1) {
        const char16_t u1 = UnitOf(s1);
        if (!decided(u1)) continue;
        const char16_t next[] = {u0, u1, u' ', u' ', 0};
        Piece<char> piece;
        if (step(next, piece) != 1 || !SamePiece(piece, first)) continue;
        e.followers[s1 >> 6] |= uint64_t{1} << (s1 & 63);
      }
    }
  }

  // Whether the table takes the step at a unit u0 followed by u1.
  bool Takes(char16_t u0, char16_t u1) const {
    const unsigned s0 = Slot(u0), s1 = Slot(u1);
    return s0 < kSlots && s1 < kSlots && ((entries_[s0].followers[s1 >> 6] >> (s1 & 63)) & 1u) != 0;
  }

  // The step at `at` as the general step takes it, or 0 (nothing written)
  // where the table does not decide it.
  int32_t Take(const char16_t* at, Piece<char>& piece) const {
    if (!Takes(at[0], at[1])) return 0;
    const Entry& e = entries_[Slot(at[0])];
    std::memcpy(piece.units + piece.length, e.bytes, sizeof e.bytes);
    piece.length += e.length;
    return 1;
  }

  // Steps of the table one after the other, from `at`, while it takes them
  // (kRun at most): their pieces one after the other, and the units taken
  // (0 where it takes none).  For a loop whose output is not cut anywhere
  // within the steps, where joining pieces into one changes nothing.  Reads
  // past a unit only where it is no terminator.
  static constexpr int32_t kRun = 3;
  int32_t TakeRun(const char16_t* at, Piece<char>& piece) const {
    int32_t k = 0;
    while (k < kRun && (k == 0 || at[k] != 0) && Take(at + k, piece)) ++k;
    return k;
  }

 private:
  static constexpr int32_t kBytes = 8;
  struct Entry {
    uint64_t followers[kSlots / 64];  // the units after it, a bit each by slot
    char bytes[kBytes];
    uint8_t length;
  };
  Entry entries_[kSlots] = {};  // empty (nothing taken) until built
  static_assert(kRun * kBytes <= kMaxPiece, "a run's pieces make one piece");
};

}  // namespace translit
}  // namespace tvr

#endif  // TVR_TRANSLIT_ISO15919_FAST_H
