// A fast path for converter steps over TvrCode: a table indexed by the code
// at the step's position that holds the piece the general step writes
// there, and the set of codes after it for which it writes exactly that
// piece and takes only the one code.  It is built from the general step
// itself, once the converter's tables are filled.
//
// An entry holds only where the result is decided by the two codes: every
// table the step reads finds the same record in every text that starts
// with them (`PrefixDecided` says so for a table), whatever follows.  The
// tests compare the table with the general step on every code x every code
// after it x every code after that.
#ifndef TVR_CORE_CODE_STEP_TABLE_H
#define TVR_CORE_CODE_STEP_TABLE_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "core/conversion_map.h"
#include "core/step_loop.h"

namespace tvr {

// Whether every text that starts with `prefix` and goes on with a unit for
// which `neutral` holds finds the same record in `records` (array order,
// first match wins, empty keys never match): a key within the prefix
// matches before any key that could go on past it with a neutral unit, or
// no key can match at all.  `keyOf(record, length)` gives a record's key.
template <class Unit, class Record, class KeyOf, class Neutral>
bool PrefixDecided(const std::vector<Record>& records, KeyOf keyOf, std::initializer_list<Unit> prefix, Neutral neutral) {
  const Unit* p = prefix.begin();
  const int32_t k = static_cast<int32_t>(prefix.size());
  for (const Record& r : records) {
    int32_t length;
    const Unit* key = keyOf(r, length);
    if (length == 0) continue;
    int32_t i = 0;
    while (i < length && i < k && key[i] == p[i]) ++i;
    if (i < length && i < k) continue;  // differs inside the prefix
    if (length <= k) return true;       // matches every such text
    if (neutral(key[k])) return false;  // may match, depending on the text
  }
  return true;
}

// The keys of several maps, in any unit, grouped by their first unit, each
// map's in array order: says, as PrefixDecided over each map would, whether
// every map finds the same record in every text that starts with a prefix
// and goes on with a neutral unit, looking only at the keys that start with
// the prefix's first unit (a key that starts otherwise differs inside the
// prefix).  Add the maps in lookup order, then Sort once before asking.
template <class Unit>
class KeyIndex {
  struct Key {
    Unit first;
    int map;
    const Unit* key;
    int32_t length;
  };

 public:
  // A map: its records in lookup order and `keyOf(record, length)`, their
  // key side.
  template <class Record, class KeyOf>
  void Add(const std::vector<Record>& records, KeyOf keyOf) {
    ++maps_;
    for (const Record& r : records) {
      int32_t length;
      const Unit* key = keyOf(r, length);
      if (length > 0) keys_.push_back({key[0], maps_, key, length});
    }
  }
  // The TvrCode side of a map's records: of CByte2WordMap records, and of
  // CByte2ByteMap records read forward (`reverse` false) or written from
  // TvrCode (true).
  void Add(const CByte2WordMap& m) {
    Add(m.ForwardRecords(), [](const SConversionByte2Word& r, int32_t& n) { return n = r.bytesLength, r.bytes; });
  }
  void Add(const CByte2ByteMap& m, bool reverse = false) { Add(reverse ? m.ReverseRecords() : m.ForwardRecords()); }
  void Add(const std::vector<SConversionByte2Byte>& records) {
    Add(records, [](const SConversionByte2Byte& r, int32_t& n) { return n = r.keyLength, r.key; });
  }
  // The key side of CByte2WordMap records looked up in reverse (UTF-16).
  void Add(const std::vector<SConversionByte2Word>& records) {
    Add(records, [](const SConversionByte2Word& r, int32_t& n) { return n = r.textLength, r.text; });
  }

  // Groups the keys by first unit; keeps each map's order within a group.
  void Sort() {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return Order(a.first) < Order(b.first); });
    if (kByteUnits) {
      std::size_t k = 0;
      for (unsigned u = 0; u < 256; ++u) {
        while (k < keys_.size() && Order(keys_[k].first) < u) ++k;
        start_[u] = static_cast<uint32_t>(k);
      }
      start_[256] = static_cast<uint32_t>(keys_.size());
    }
  }
  // Whether some key starts with `u`: at any other unit no map finds a
  // record, whatever follows.
  bool Starts(Unit u) const {
    const Key* k = Lower(u);
    return k != keys_.data() + keys_.size() && k->first == u;
  }
  // The keys that start with a unit, found once for many prefixes that
  // start with it.
  struct Group {
    const Key* begin;
    const Key* end;
  };
  Group GroupOf(Unit u) const {
    const Key* begin = Lower(u);
    const Key* end = begin;
    const Key* last = keys_.data() + keys_.size();
    while (end != last && end->first == u) ++end;
    return {begin, end};
  }
  template <class Neutral>
  bool Decided(const Unit* prefix, int32_t length, Neutral neutral) const {
    return Decided(GroupOf(prefix[0]), prefix, length, neutral);
  }
  // The same with the group of prefix[0].
  template <class Neutral>
  bool Decided(const Group& group, const Unit* prefix, int32_t length, Neutral neutral) const {
    int decided = 0;  // the last map whose first match is known
    for (const Key* k = group.begin; k != group.end; ++k) {
      if (k->map == decided) continue;
      int32_t i = 1;
      while (i < k->length && i < length && k->key[i] == prefix[i]) ++i;
      if (i < k->length && i < length) continue;  // differs inside the prefix
      if (k->length <= length) {
        decided = k->map;  // matches every such text
      } else if (neutral(k->key[length])) {
        return false;  // may match, depending on the text
      }
    }
    return true;
  }
  // For every byte u at once, whether Decided(prefix + u, neutral) holds,
  // in one pass over the keys (8-bit keys only): `decided[u]`.
  template <class Neutral>
  void DecidedAfter(const Unit* prefix, int32_t length, Neutral neutral, bool (&decided)[256]) const {
    static_assert(kByteUnits, "a unit after the prefix is a byte");
    bool known[256];  // the current map's answer is known for u
    std::fill(decided, decided + 256, true);
    int map = 0;
    bool all = false;  // known for every u
    const Group group = GroupOf(prefix[0]);
    for (const Key* k = group.begin; k != group.end; ++k) {
      if (k->map != map) {
        map = k->map;
        all = false;
        std::fill(known, known + 256, false);
      }
      if (all) continue;
      int32_t i = 1;
      while (i < k->length && i < length && k->key[i] == prefix[i]) ++i;
      if (i < k->length && i < length) continue;  // differs inside the prefix
      if (k->length <= length) {
        all = true;  // matches every such text
        continue;
      }
      const unsigned u = Order(k->key[length]);  // it goes on only where u does
      if (known[u]) continue;
      if (k->length == length + 1) {
        known[u] = true;
      } else if (neutral(k->key[length + 1])) {
        decided[u] = false;  // may match, depending on the text
        known[u] = true;
      }
    }
  }
  // Whatever follows the prefix.
  bool Decided(std::initializer_list<Unit> prefix) const {
    return Decided(prefix.begin(), static_cast<int32_t>(prefix.size()), [](Unit) { return true; });
  }
  bool Decided(Unit u0, Unit u1) const {
    const Unit p[2] = {u0, u1};
    return Decided(p, 2, [](Unit) { return true; });
  }

 private:
  static constexpr bool kByteUnits = sizeof(Unit) == 1;
  // Keys go by their first unit as an unsigned number.
  static unsigned Order(Unit u) { return kByteUnits ? static_cast<unsigned char>(u) : static_cast<unsigned>(u); }
  // The first key that starts with `u` or after it.
  const Key* Lower(Unit u) const {
    if (kByteUnits) return keys_.data() + start_[Order(u)];
    return std::lower_bound(keys_.data(), keys_.data() + keys_.size(), Order(u),
                            [](const Key& k, unsigned v) { return Order(k.first) < v; });
  }
  std::vector<Key> keys_;
  uint32_t start_[kByteUnits ? 257 : 1] = {};  // bytes: where each first byte's keys start
  int maps_ = 0;
};

// Whether two pieces hold the same units.  A loop: the pieces are short,
// and the builders compare one per probe, where a library call costs more
// than the comparison.
template <class Out>
bool SamePiece(const Piece<Out>& a, const Piece<Out>& b) {
  if (a.length != b.length) return false;
  for (int32_t i = 0; i < a.length; ++i)
    if (a.units[i] != b.units[i]) return false;
  return true;
}

// Whether `keys` are decided by three codes b0 b1 b2, whatever follows, for
// a builder that asks every b2 after one b0 b1 before the next: each row of
// b2 worked out in one pass (KeyIndex::DecidedAfter).
class DecidedByThree {
 public:
  explicit DecidedByThree(const KeyIndex<char>& keys) : keys_(keys) {}
  bool operator()(char b0, char b1, char b2) {
    if (!valid_ || b0 != b0_ || b1 != b1_) {
      const char prefix[2] = {b0, b1};
      keys_.DecidedAfter(prefix, 2, [](char) { return true; }, row_);
      b0_ = b0;
      b1_ = b1;
      valid_ = true;
    }
    return row_[static_cast<unsigned char>(b2)];
  }

 private:
  const KeyIndex<char>& keys_;
  bool valid_ = false;
  char b0_ = 0, b1_ = 0;
  bool row_[256];
};

#if defined(_MSC_VER)
#define TVR_COLD_PATH __declspec(noinline)
#else
#define TVR_COLD_PATH __attribute__((noinline, cold))
#endif

// A converter's fast tables built on the first step that wants them rather
// than when the library loads: only the formats a process converts pay for
// their probing.  `Use(build)` runs `build` once, on whichever thread asks
// first while any other waits for it, and says whether the tables are
// there: false only where the build failed (it threw), and the general
// steps then do all the work, as they would give the same output anyway.
// The state is stored (release) after the build and loaded (acquire) before
// every use, so no step reads a table half built.  The tables themselves
// are `mutable` members of their converter, written by `build` only.
class BuiltOnFirstUse {
 public:
  BuiltOnFirstUse() = default;
  BuiltOnFirstUse(const BuiltOnFirstUse&) = delete;
  BuiltOnFirstUse& operator=(const BuiltOnFirstUse&) = delete;

  template <class Build>
  bool Use(const Build& build) const {
    const uint8_t state = state_.load(std::memory_order_acquire);
    if (state != kUnbuilt) return state == kBuilt;
    return Run(build);
  }

 private:
  enum : uint8_t { kUnbuilt, kBuilt, kFailed };
  template <class Build>
  TVR_COLD_PATH bool Run(const Build& build) const {
    std::call_once(once_, [&] {
      uint8_t state = kBuilt;
      try {
        build();
      } catch (...) {
        state = kFailed;
      }
      state_.store(state, std::memory_order_release);
    });
    return state_.load(std::memory_order_acquire) == kBuilt;
  }
  mutable std::once_flag once_;
  mutable std::atomic<uint8_t> state_{kUnbuilt};
};

// A table entry's piece, padded to a fixed copy of eight bytes, and its
// length: what a loop copies where the entry takes the step; `mark`, what
// the step leaves of a state that carries to the next (0 where the
// builder's step reports none).
template <class Out>
struct StepEntry {
  static constexpr int32_t kUnits = static_cast<int32_t>(8 / sizeof(Out));
  Out units[kUnits];
  uint8_t length;
  uint8_t mark;
};

// A builder's `mark()` where the steps leave no state of their own.
inline uint8_t NoMark() { return 0; }

template <class Out>
class CodeStepTable {
 public:
  // `step(const char* at, Piece<Out>&) -> consumed` is the general step;
  // `decided(char b0, char b1)` whether its tables are decided by b0 b1;
  // `mark()`, asked after each step, what it left of its state: an entry
  // holds where the steps leave the same.
  template <class Step, class Decided>
  void Build(Step&& step, Decided&& decided) {
    Build(step, decided, NoMark);
  }
  template <class Step, class Decided, class Mark>
  void Build(Step&& step, Decided&& decided, Mark&& mark) {
    std::memset(entries_, 0, sizeof entries_);
    // Control codes go by runs and escapes by five codes: not here.
    for (int b0 = 0x20; b0 < 0xFF; ++b0) {
      Entry& e = entries_[b0];
      const char c0 = static_cast<char>(b0);
      Piece<Out> first;
      const char text[kMaxMapString + 1] = {c0, ' ', ' ', ' '};  // as long as any key
      if (!decided(c0, ' ') || step(text, first) != 1 || first.length > kUnits) continue;
      for (int32_t i = 0; i < first.length; ++i) e.units[i] = first.units[i];
      e.length = static_cast<uint8_t>(first.length);
      e.mark = mark();
      for (int b1 = 0; b1 < 256; ++b1) {
        const char c1 = static_cast<char>(b1);
        if (!decided(c0, c1)) continue;
        const char next[kMaxMapString + 1] = {c0, c1, ' ', ' '};
        Piece<Out> piece;
        if (step(next, piece) != 1 || !SamePiece(piece, first) || mark() != e.mark) continue;
        e.followers[b1 >> 6] |= uint64_t{1} << (b1 & 63);
      }
    }
  }

  // Whether the table takes the step at a code b0 followed by b1.
  bool Takes(unsigned char b0, unsigned char b1) const { return ((entries_[b0].followers[b1 >> 6] >> (b1 & 63)) & 1u) != 0; }

  // The step at `at` as the general step takes it, or 0 (nothing written)
  // where the table does not decide it.
  int32_t Take(const char* at, Piece<Out>& piece) const {
    const StepEntry<Out>* e = Hit(at);
    if (e == nullptr) return 0;
    std::memcpy(piece.units + piece.length, e->units, sizeof e->units);
    piece.length += e->length;
    return 1;
  }
  // The entry that takes the step at `at` (one code), or null.
  const StepEntry<Out>* Hit(const char* at) const {
    const unsigned char b0 = static_cast<unsigned char>(at[0]);
    return Takes(b0, static_cast<unsigned char>(at[1])) ? &entries_[b0] : nullptr;
  }

 private:
  static constexpr int32_t kUnits = StepEntry<Out>::kUnits;
  struct Entry : StepEntry<Out> {
    uint64_t followers[4];  // the codes after it, a bit each
  };
  Entry entries_[256] = {};  // empty (nothing taken) until built
};

// A fast path for steps that take two codes, a consonant and its vowel
// above all: rows for the codes at the step's position, columns for the
// codes after it, each entry the piece the general step writes there and
// the set of third codes for which it writes exactly that piece and takes
// the two codes.  Built, like CodeStepTable, from the general step itself;
// `decided(b0, b1, b2)` says whether every table the step reads finds the
// same record in every text that starts with the three codes (the step
// must read nothing past them otherwise).
template <class Out>
class CodePairStepTable {
 public:
  // `row(code)` and `column(code)` choose the codes at the step's position
  // and after it that get entries: at most 255 rows, 255 columns (the
  // terminator is never a column).
  // `mark()` as CodeStepTable takes it.
  template <class Row, class Column, class Step, class Decided>
  void Build(Row&& row, Column&& column, Step&& step, Decided&& decided) {
    Build(row, column, step, decided, NoMark);
  }
  template <class Row, class Column, class Step, class Decided, class Mark>
  void Build(Row&& row, Column&& column, Step&& step, Decided&& decided, Mark&& mark) {
    std::memset(rowOf_, 0, sizeof rowOf_);
    std::memset(columnOf_, 0, sizeof columnOf_);
    int rows = 0, columns = 0;
    for (int b = 1; b < 256; ++b) {
      if (row(static_cast<unsigned char>(b)) && rows < 255) rowOf_[b] = static_cast<uint8_t>(++rows);
      if (column(static_cast<unsigned char>(b)) && columns < 255) columnOf_[b] = static_cast<uint8_t>(++columns);
    }
    columns_ = columns + 1;
    entries_.assign(static_cast<size_t>((rows + 1) * columns_), Entry{});
    for (int b0 = 1; b0 < 256; ++b0) {
      if (rowOf_[b0] == 0) continue;
      for (int b1 = 1; b1 < 256; ++b1) {
        if (columnOf_[b1] == 0) continue;
        const char c0 = static_cast<char>(b0), c1 = static_cast<char>(b1);
        Entry& e = entries_[static_cast<size_t>(rowOf_[b0] * columns_ + columnOf_[b1])];
        Piece<Out> first;
        // As long as any key, so that the compiler sees no lookup run past it.
        const char text[kMaxMapString + 1] = {c0, c1, ' ', ' ', ' '};
        if (!decided(c0, c1, ' ') || step(text, first) != 2 || first.length > kUnits) continue;
        for (int32_t i = 0; i < first.length; ++i) e.units[i] = first.units[i];
        e.length = static_cast<uint8_t>(first.length);
        e.mark = mark();
        for (int b2 = 0; b2 < 256; ++b2) {
          const char c2 = static_cast<char>(b2);
          if (!decided(c0, c1, c2)) continue;
          const char next[kMaxMapString + 1] = {c0, c1, c2, ' ', ' '};
          Piece<Out> piece;
          if (step(next, piece) != 2 || !SamePiece(piece, first) || mark() != e.mark) continue;
          e.followers[b2 >> 6] |= uint64_t{1} << (b2 & 63);
        }
      }
    }
  }

  // Whether the table takes the step at b0 b1 followed by b2.
  bool Takes(unsigned char b0, unsigned char b1, unsigned char b2) const {
    const Entry* e = Find(b0, b1);
    return e != nullptr && ((e->followers[b2 >> 6] >> (b2 & 63)) & 1u) != 0;
  }

  // The step at `at` as the general step takes it, or 0 (nothing written)
  // where the table does not decide it.  Reads at[2] only after a column
  // code at at[1], so never past the terminator.
  int32_t Take(const char* at, Piece<Out>& piece) const {
    const StepEntry<Out>* e = Hit(at);
    if (e == nullptr) return 0;
    std::memcpy(piece.units + piece.length, e->units, sizeof e->units);
    piece.length += e->length;
    return 2;
  }
  // The entry that takes the step at `at` (two codes), or null.
  const StepEntry<Out>* Hit(const char* at) const {
    const Entry* e = Find(static_cast<unsigned char>(at[0]), static_cast<unsigned char>(at[1]));
    if (e == nullptr) return nullptr;
    const unsigned char b2 = static_cast<unsigned char>(at[2]);
    return ((e->followers[b2 >> 6] >> (b2 & 63)) & 1u) != 0 ? e : nullptr;
  }

 private:
  static constexpr int32_t kUnits = StepEntry<Out>::kUnits;
  struct Entry : StepEntry<Out> {
    uint64_t followers[4];  // the third codes, a bit each
  };
  const Entry* Find(unsigned char b0, unsigned char b1) const {
    const unsigned r = rowOf_[b0], c = columnOf_[b1];
    if (r == 0 || c == 0) return nullptr;
    return &entries_[static_cast<size_t>(r * static_cast<unsigned>(columns_) + c)];
  }
  uint8_t rowOf_[256] = {};     // 0: no row
  uint8_t columnOf_[256] = {};  // 0: no column
  int columns_ = 1;
  std::vector<Entry> entries_;  // row x column, row 0 and column 0 empty
};

}  // namespace tvr

#endif  // TVR_CORE_CODE_STEP_TABLE_H
