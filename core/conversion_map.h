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
#ifndef TVR_CORE_CONVERSION_MAP_H
#define TVR_CORE_CONVERSION_MAP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvr {

enum MapDirection { Both = 0, ForwardOnly = 1, ReverseOnly = 2 };
enum InsertOrder { Append = 1, Sorted = 2 };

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

// A pair as written in a table: 8-bit key, 8-bit value (nullptr = empty).
struct BytePair {
  const char* key;
  const char* value;
  MapDirection direction = Both;
};

// A pair as written in a table: 8-bit side, UTF-16 side (nullptr = empty).
struct WordPair {
  const char* bytes;
  const char16_t* text;
  MapDirection direction = Both;
};

namespace detail {

// One direction of a map: records in lookup order plus the first-unit index.
// `View` says which fields of a record are the key and the value.
template <class Record, class View>
class MapArray {
 public:
  using KeyUnit = typename View::KeyUnit;

  MapArray() { bucketStart_.fill(0); }

  void Insert(const Record& record, InsertOrder order);
  // The first record in array order whose key begins `input`, or nullptr.
  const Record* Find(const KeyUnit* input) const {
    if (input == nullptr || input[0] == 0) return nullptr;
    const unsigned b = Bucket(input[0]);
    for (uint16_t i = bucketStart_[b], end = bucketStart_[b + 1]; i < end; ++i) {
      const Record& r = records_[index_[i]];
      const KeyUnit* key = View::Key(r);
      const int32_t n = View::KeyLength(r);
      // Unit by unit with an early exit: never reads past the input's
      // terminator, since keys hold no zero unit.
      int32_t k = 0;
      while (k < n && input[k] == key[k]) ++k;
      if (k == n) return &r;
    }
    return nullptr;
  }

  const std::vector<Record>& Records() const { return records_; }
  std::size_t Size() const { return records_.size(); }

 private:
  static unsigned Bucket(KeyUnit unit) { return static_cast<unsigned>(unit) & 0xFFu; }
  void Reindex();

  std::vector<Record> records_;
  // Records with a non-empty key, grouped by bucket, each group in array order.
  std::vector<uint16_t> index_;
  std::array<uint16_t, 257> bucketStart_;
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
  bool Add(const char* key, const char* value = nullptr, MapDirection direction = Both,
           InsertOrder order = Sorted);

  // Adds a table of pairs, each with its own direction, in table order.
  template <std::size_t N>
  void AddPairs(const BytePair (&pairs)[N], InsertOrder order = Sorted) {
    for (const BytePair& p : pairs) Add(p.key, p.value, p.direction, order);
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
  detail::MapArray<SConversionByte2Byte, detail::ByteForwardView> forward_;
  detail::MapArray<SConversionByte2Byte, detail::ByteForwardView> reverse_;
};

// 8-bit string to UTF-16 string.
class CByte2WordMap {
 public:
  bool Add(const char* bytes, const char16_t* text = nullptr, MapDirection direction = Both,
           InsertOrder order = Sorted);

  template <std::size_t N>
  void AddPairs(const WordPair (&pairs)[N], InsertOrder order = Sorted) {
    for (const WordPair& p : pairs) Add(p.bytes, p.text, p.direction, order);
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
  detail::MapArray<SConversionByte2Word, detail::WordForwardView> forward_;
  detail::MapArray<SConversionByte2Word, detail::WordReverseView> reverse_;
};

}  // namespace tvr

#endif  // TVR_CORE_CONVERSION_MAP_H
