// Bidirectional longest-match maps of short strings: the building block of
// every converter table in tvr_koriva.
//
// A map holds a forward and a reverse array of fixed-size records.  One list
// of pairs fills both: the forward array matches the pairs' first strings and
// yields the second, the reverse array matches the second and yields the
// first.  A lookup returns the FIRST record, in array order, whose key begins
// the input.  `Sorted` insertion keeps an array ordered longest key first
// (then shortest value first, then order of adding), so that first match is
// longest match; `Append` keeps the order of adding.
//
// Lookups go through an index by the key's first unit.  The index lists, for
// each first unit, the records that start with it in array order, so the
// record it finds is exactly the first match of a plain scan of the array.
// It is derived data, rebuilt whenever a record is added.
#ifndef TVR_CORE_CONVERSION_MAP_H
#define TVR_CORE_CONVERSION_MAP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tvr {

enum class MapDirection : uint8_t { Both, ForwardOnly, ReverseOnly };
enum class InsertOrder : uint8_t { Append, Sorted };

// Longest string a record holds, in units, before its terminator.
constexpr int32_t kMaxMapString = 63;

// One record of a CByte2ByteMap.  In the reverse array key and value are
// the pair's value and key.
struct SConversionByte2Byte {
  char key[64];
  int32_t keyLength;
  char value[64];
  int32_t valueLength;
};

// One record of a CByte2WordMap.  The fields keep their types in both
// arrays: forward records match `bytes` and yield `text`, reverse records
// match `text` and yield `bytes`.
struct SConversionByte2Word {
  char bytes[64];
  int32_t bytesLength;
  char16_t text[64];
  int32_t textLength;
};

// A table as a data file exports it: its rows and their number, the number
// taken from the array where it is defined.  Every converter table has this
// one form: `extern const TableView<Row> kName;` in the converter's header,
// `const TableView<Row> kName = kNameRows;` in its *_tables.cpp.
template <class Row>
struct TableView {
  constexpr TableView(const Row* rows, std::size_t count) : data(rows), size(count) {}
  template <std::size_t N>
  constexpr TableView(const Row (&rows)[N]) : data(rows), size(N) {}  // NOLINT: an array is a table
  template <std::size_t N>
  constexpr TableView(const std::array<Row, N>& rows) : data(rows.data()), size(N) {}  // NOLINT: so is this

  const Row* begin() const { return data; }
  const Row* end() const { return data + size; }
  const Row& operator[](std::size_t i) const { return data[i]; }

  const Row* data;
  std::size_t size;
};

// A pair as written in a table: 8-bit key, 8-bit value (nullptr = empty).
struct BytePair {
  const char* key;
  const char* value;
  MapDirection direction = MapDirection::Both;
};

// A pair as written in a table: 8-bit side, UTF-16 side (nullptr = empty).
struct WordPair {
  const char* bytes;
  const char16_t* text;
  MapDirection direction = MapDirection::Both;
};

namespace detail {

// One direction of a map: records in lookup order plus the first-unit index.
// `View` says which fields of a record are the key and the value.
//
// The index keeps, per bucket of first units (the low 8 bits), a contiguous
// run of compact entries in array order.  An entry holds the key's first
// kInline units packed into a machine word with a mask over the units the
// key has, so a scan loads the input's first units once and then tests each
// candidate with one masked compare instead of walking a record of 136 or
// 200 bytes.  Where the first unit alone decides the result, the bucket
// holds that result and no scan runs: converter steps try several maps in
// turn and most of those lookups fail, so this keeps them short and their
// branches few.
template <class Record, class View>
class MapArray {
 public:
  using KeyUnit = typename View::KeyUnit;

  MapArray() { Reindex(); }
  // The index points into the records: a copy builds its own.
  MapArray(const MapArray& other) : records_(other.records_) { Reindex(); }
  MapArray& operator=(const MapArray& other) {
    if (this != &other) {
      records_ = other.records_;
      Reindex();
    }
    return *this;
  }

  // `reindex` false leaves the index stale until Reindex: a table of
  // records is indexed once, after its last.
  void Insert(const Record& record, InsertOrder order, bool reindex = true);
  void Reindex();
  // The first record in array order whose key begins `input`, or nullptr.
  const Record* Find(const KeyUnit* input) const {
    if (input == nullptr) return nullptr;
    const KeyUnit first = input[0];
    const Slot& slot = slots_[Bucket(first)];
    // Most lookups end here: the first unit alone decides the answer (an
    // empty bucket, or a bucket whose first record is that one unit).
    if (first == slot.unit) return slot.decided;
    if (slot.begin == slot.end) return nullptr;
    return Scan(input, slot);
  }

  const std::vector<Record>& Records() const { return records_; }
  std::size_t Size() const { return records_.size(); }

 private:
  // Key units an index entry holds inline, one machine word of them: 8 of
  // an 8-bit key, 4 of a UTF-16 one.
  static constexpr int32_t kInline = static_cast<int32_t>(sizeof(uint64_t) / sizeof(KeyUnit));
  static constexpr int32_t kUnitBits = static_cast<int32_t>(8 * sizeof(KeyUnit));

  // Unit `k` of a key's first kInline units, placed in its slot of the word.
  // Built arithmetically (not through memory) on both sides, so key and
  // input share one layout whatever the byte order.
  static uint64_t Pack(KeyUnit unit, int32_t k) {
    using Unsigned = typename std::make_unsigned<KeyUnit>::type;
    return static_cast<uint64_t>(static_cast<Unsigned>(unit)) << (kUnitBits * k);
  }

  struct Entry {
    uint64_t units;   // the key's first units, zero after its end
    uint64_t mask;    // all ones over the key's units among those
    int32_t length;   // the key's length in units
    uint32_t record;  // its position in records_
  };

  // One bucket of first units.
  struct Slot {
    // An input starting with `unit` finds `decided` (nullptr: nothing)
    // without a scan.  In an empty bucket that holds for its own unit value
    // (no key starts with any unit of the bucket); in a bucket whose first
    // entry is a one-unit key, for that key.  Otherwise `unit` is 0, which
    // no input reaching the bucket can start with but the empty one, and
    // that finds nothing.
    KeyUnit unit;
    const Record* decided;
    uint16_t begin, end;  // the bucket's entries
    uint8_t peek;         // input units a scan loads: its longest key, at most kInline
  };

  static unsigned Bucket(KeyUnit unit) { return static_cast<unsigned>(unit) & 0xFFu; }

  // The bucket's entries in array order: each tested with one masked
  // compare of the input's first units; only keys longer than kInline
  // units go on to their record.
  const Record* Scan(const KeyUnit* input, const Slot& slot) const {
    // The input's first units, as many as the bucket's keys can compare,
    // packed like the entries' keys.  At the terminator the read position
    // stops, so the units after it count as zero (which no key unit equals)
    // and nothing past it is read; there is no branch on the text here.
    uint64_t head = 0;
    const KeyUnit* p = input;
    for (int32_t k = 0; k < slot.peek; ++k) {
      const KeyUnit u = *p;
      head |= Pack(u, k);
      p += (u != 0);
    }
    for (uint32_t i = slot.begin; i < slot.end; ++i) {
      const Entry& e = entries_[i];
      if (((head ^ e.units) & e.mask) != 0) continue;
      const Record& r = records_[e.record];
      if (e.length <= kInline) return &r;
      // A longer key: its first kInline units matched, none of them zero,
      // so the input runs at least that far.  The rest unit by unit with an
      // early exit, as keys hold no zero unit.
      const KeyUnit* key = View::Key(r);
      int32_t k = kInline;
      while (k < e.length && input[k] == key[k]) ++k;
      if (k == e.length) return &r;
    }
    return nullptr;
  }

  std::vector<Record> records_;
  // Records with a non-empty key, grouped by bucket, each group in array order.
  std::vector<Entry> entries_;
  std::array<Slot, 256> slots_;
};

struct ByteForwardView {
  using KeyUnit = char;
  static const char* Key(const SConversionByte2Byte& r) { return r.key; }
  static int32_t KeyLength(const SConversionByte2Byte& r) { return r.keyLength; }
  static int32_t ValueLength(const SConversionByte2Byte& r) { return r.valueLength; }
};

struct WordForwardView {
  using KeyUnit = char;
  static const char* Key(const SConversionByte2Word& r) { return r.bytes; }
  static int32_t KeyLength(const SConversionByte2Word& r) { return r.bytesLength; }
  static int32_t ValueLength(const SConversionByte2Word& r) { return r.textLength; }
};

struct WordReverseView {
  using KeyUnit = char16_t;
  static const char16_t* Key(const SConversionByte2Word& r) { return r.text; }
  static int32_t KeyLength(const SConversionByte2Word& r) { return r.textLength; }
  static int32_t ValueLength(const SConversionByte2Word& r) { return r.bytesLength; }
};

}  // namespace detail

// 8-bit string to 8-bit string.
class CByte2ByteMap {
 public:
  // Adds one pair.  A null value counts as empty; a pair with an empty value
  // deletes its key in the forward direction and never matches in reverse.
  // Returns false (and adds nothing) when a string is longer than 63 bytes.
  bool Add(const char* key, const char* value = nullptr, MapDirection direction = MapDirection::Both,
           InsertOrder order = InsertOrder::Sorted) {
    return Add(key, value, direction, order, true);
  }

  // Adds a table of pairs, each with its own direction, in table order.
  void AddPairs(TableView<BytePair> pairs, InsertOrder order = InsertOrder::Sorted) {
    for (const BytePair& p : pairs) Add(p.key, p.value, p.direction, order, false);
    forward_.Reindex();
    reverse_.Reindex();
  }

  // Matches `input` (zero-terminated) against the forward / reverse array.
  // Returns the matched key's length in bytes, or 0; `valueOut` (64 bytes)
  // receives the value and `matchedOut` (64 bytes, optional) the key, both
  // empty when nothing matches.
  int32_t LookupForward(const char* input, char* valueOut, char* matchedOut = nullptr) const;
  int32_t LookupReverse(const char* input, char* valueOut, char* matchedOut = nullptr) const;

  // The matching record itself, or nullptr: the same record the lookups
  // above copy from, for converters that write its value straight out.
  const SConversionByte2Byte* FindForward(const char* input) const { return forward_.Find(input); }
  const SConversionByte2Byte* FindReverse(const char* input) const { return reverse_.Find(input); }

  const std::vector<SConversionByte2Byte>& ForwardRecords() const { return forward_.Records(); }
  const std::vector<SConversionByte2Byte>& ReverseRecords() const { return reverse_.Records(); }

 private:
  // `reindex` false: AddPairs indexes once, after the last pair.
  bool Add(const char* key, const char* value, MapDirection direction, InsertOrder order, bool reindex);
  detail::MapArray<SConversionByte2Byte, detail::ByteForwardView> forward_;
  detail::MapArray<SConversionByte2Byte, detail::ByteForwardView> reverse_;
};

// 8-bit string to UTF-16 string.
class CByte2WordMap {
 public:
  bool Add(const char* bytes, const char16_t* text = nullptr, MapDirection direction = MapDirection::Both,
           InsertOrder order = InsertOrder::Sorted) {
    return Add(bytes, text, direction, order, true);
  }

  void AddPairs(TableView<WordPair> pairs, InsertOrder order = InsertOrder::Sorted) {
    for (const WordPair& p : pairs) Add(p.bytes, p.text, p.direction, order, false);
    forward_.Reindex();
    reverse_.Reindex();
  }

  // Forward: 8-bit input, UTF-16 value, result in bytes.
  int32_t LookupForward(const char* input, char16_t* valueOut, char* matchedOut = nullptr) const;
  // Reverse: UTF-16 input, 8-bit value, result in UTF-16 code units.
  int32_t LookupReverse(const char16_t* input, char* valueOut, char16_t* matchedOut = nullptr) const;

  const SConversionByte2Word* FindForward(const char* input) const { return forward_.Find(input); }
  const SConversionByte2Word* FindReverse(const char16_t* input) const { return reverse_.Find(input); }

  const std::vector<SConversionByte2Word>& ForwardRecords() const { return forward_.Records(); }
  const std::vector<SConversionByte2Word>& ReverseRecords() const { return reverse_.Records(); }

 private:
  bool Add(const char* bytes, const char16_t* text, MapDirection direction, InsertOrder order, bool reindex);
  detail::MapArray<SConversionByte2Word, detail::WordForwardView> forward_;
  detail::MapArray<SConversionByte2Word, detail::WordReverseView> reverse_;
};

}  // namespace tvr

#endif  // TVR_CORE_CONVERSION_MAP_H
