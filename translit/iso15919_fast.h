// A fast path for the ISO 15919 (UTF-16) reading step: a table indexed by
// the unit at the step's position, for the units of Basic Latin, Latin
// Extended-A and Latin Extended Additional (ṭ, ṇ, ḷ, ...), that holds the
// TvrCode the general step writes there, and the set of units after it
// (from the same range) for which it writes exactly that and takes only the
// one unit.  The units after a step go by classes (those that every entry
// treats alike), so that the set is one word of bits per entry and a unit's
// class one load.  It is built from the general step itself once the
// romanization table is filled.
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
#include "translit/unicode_lower.h"

namespace tvr {
namespace translit {

// The units the reading table covers, at the step's position and after it:
// below kLow, and the kHigh units from kHighFirst, in slots 0..kSlots-1; any
// other unit has slot kSlots (empty).  A unit's slot is one load.
struct Iso15919Slots {
  static constexpr char16_t kLow = 0x180;
  static constexpr char16_t kHighFirst = 0x1E00;
  static constexpr char16_t kHigh = 0x100;
  static constexpr unsigned kSlots = kLow + kHigh;
  uint16_t slot[0x10000];
  constexpr Iso15919Slots() : slot() {
    for (unsigned u = 0; u < 0x10000; ++u)
      slot[u] = static_cast<uint16_t>(u < kLow ? u : u - kHighFirst < kHigh ? kLow + (u - kHighFirst) : kSlots);
  }
};
constexpr Iso15919Slots kIso15919Slots;

class Iso15919ReadTable {
 public:
  static constexpr char16_t kLow = Iso15919Slots::kLow;
  static constexpr char16_t kHighFirst = Iso15919Slots::kHighFirst;
  static constexpr char16_t kHigh = Iso15919Slots::kHigh;
  static constexpr unsigned kSlots = Iso15919Slots::kSlots;
  static unsigned Slot(char16_t u) { return kIso15919Slots.slot[u]; }
  static char16_t UnitOf(unsigned slot) {
    return static_cast<char16_t>(slot < kLow ? slot : kHighFirst + (slot - kLow));
  }

  // `records` are the reverse records the general step looks up (keys the
  // romanization), `step(const char16_t* at, Piece<char>&) -> consumed` the
  // general step.
  template <class Step>
  void Build(const std::vector<SConversionByte2Word>& records, Step&& step) {
    std::memset(follow_, 0, sizeof follow_);
    std::memset(classOf_, 0, sizeof classOf_);
    std::memset(entries_, 0, sizeof entries_);
    KeyIndex<char16_t> keys;
    keys.Add(records);
    keys.Sort();
    reach_ = 1;
    for (const SConversionByte2Word& r : records)
      if (r.textLength > reach_) reach_ = r.textLength;
    // Only units that are their own lower-case form get entries and
    // classes (the terminator none): the table takes the same steps on a
    // text and on its lower-case form, and never steps onto a terminator.
    const uint64_t* invariant = LowerInvariantUnits();
    // Which units after each unit the step takes alone with its entry: a
    // column of bits (one per unit at the step) for each unit after it.
    constexpr unsigned kWords = kSlots / 64;
    std::vector<uint64_t> columns(static_cast<size_t>(kSlots) * kWords, 0);
    // Control characters go by runs: not here.
    for (unsigned s0 = 0x20; s0 < kSlots; ++s0) {
      const char16_t u0 = UnitOf(s0);
      if (!LowersToItself(invariant, u0)) continue;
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
        if (!LowersToItself(invariant, u1) || !decided(u1)) continue;
        const char16_t next[] = {u0, u1, u' ', u' ', 0};
        Piece<char> piece;
        if (step(next, piece) != 1 || !SamePiece(piece, first)) continue;
        columns[s1 * kWords + (s0 >> 6)] |= uint64_t{1} << (s0 & 63);
      }
    }
    // Units after the step with the same column share a class, a bit of
    // follow_; class 0, the empty column, takes nothing, and so does a
    // column past the 64th class (the general step takes those steps).
    std::vector<unsigned> classOfColumn;  // the first unit of each class
    for (unsigned s1 = 0; s1 < kSlots; ++s1) {
      const uint64_t* column = &columns[s1 * kWords];
      bool empty = true;
      for (unsigned w = 0; w < kWords; ++w) empty = empty && column[w] == 0;
      if (empty) continue;
      unsigned c = 0;
      while (c < classOfColumn.size() &&
             std::memcmp(&columns[classOfColumn[c] * kWords], column, kWords * sizeof(uint64_t)) != 0)
        ++c;
      if (c == classOfColumn.size()) {
        if (c + 1 >= 64) continue;
        classOfColumn.push_back(s1);
      }
      classOf_[UnitOf(s1)] = static_cast<uint8_t>(c + 1);
      for (unsigned s0 = 0; s0 < kSlots; ++s0)
        if ((column[s0 >> 6] >> (s0 & 63)) & 1u) follow_[s0] |= uint64_t{1} << (c + 1);
    }
  }

  // Whether the table takes the step at a unit u0 followed by u1.
  bool Takes(char16_t u0, char16_t u1) const { return ((follow_[Slot(u0)] >> classOf_[u1]) & 1u) != 0; }

  // The step at `at` as the general step takes it, or 0 (nothing written)
  // where the table does not decide it.
  int32_t Take(const char16_t* at, Piece<char>& piece) const {
    const unsigned s0 = Slot(at[0]);
    if (((follow_[s0] >> classOf_[at[1]]) & 1u) == 0) return 0;
    const Entry& e = entries_[s0];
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

  // The steps of the table from `at` while it takes them, `limit` at most,
  // their pieces written at `out` (kBytes bytes stored a step: room for
  // limit * kBytes): the units taken, and `out` past what they wrote.  Every
  // unit before at + limit, and the one there, must be readable (the text
  // goes on, or ends there).
  int32_t TakeSteps(const char16_t* at, int32_t limit, char*& out) const {
    int32_t k = 0;
    unsigned s0 = Slot(at[0]);
    for (; k < limit; ++k) {
      const char16_t u1 = at[k + 1];  // the next step's unit
      if (((follow_[s0] >> classOf_[u1]) & 1u) == 0) break;
      const Entry& e = entries_[s0];
      std::memcpy(out, e.bytes, sizeof e.bytes);
      out += e.length;
      s0 = Slot(u1);
    }
    return k;
  }
  static constexpr int32_t kBytes = 8;

  // The most units the general step compares with its keys: the longest
  // key.  What it writes depends on those units alone.
  int32_t Reach() const { return reach_; }

 private:
  static constexpr unsigned kAll = kSlots + 1;  // with the empty slot
  struct Entry {
    char bytes[kBytes];
    uint8_t length;
  };
  uint64_t follow_[kAll] = {};  // the classes of units after it that the table takes
  uint8_t classOf_[0x10000] = {};  // each unit's class as the unit after the step
  Entry entries_[kAll] = {};    // empty (nothing taken) until built
  int32_t reach_ = 1;
  static_assert(kRun * kBytes <= kMaxPiece, "a run's pieces make one piece");
};

}  // namespace translit
}  // namespace tvr

#endif  // TVR_TRANSLIT_ISO15919_FAST_H
