// Conversion maps: record insertion in Append / Sorted order and first-match
// lookup through the first-unit index.
#include "core/conversion_map.h"

#include <cstring>

namespace tvr {
namespace {

template <class Unit>
int32_t UnitLength(const Unit* s) {
  int32_t n = 0;
  if (s != nullptr)
    while (s[n] != 0) ++n;
  return n;
}

template <class Unit>
void CopyUnits(Unit* dst, const Unit* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = 0;
}

}  // namespace

namespace detail {

// Sorted position: longest key first; within one key length shortest value
// first; records equal in both lengths keep their order of adding.  Only the
// lengths take part, never the characters.
template <class Record, class View>
void MapArray<Record, View>::Insert(const Record& record, InsertOrder order, bool reindex) {
  std::size_t pos = records_.size();
  if (order == InsertOrder::Sorted) {
    const int32_t k = View::KeyLength(record);
    const int32_t v = View::ValueLength(record);
    std::size_t i = 0;
    while (i < records_.size() && k < View::KeyLength(records_[i])) ++i;
    // Now at the end, before a shorter key, or at the first equal key.
    // Among equal keys, go before the first longer value; past the group
    // (the next key length differs, in whichever direction) go before it.
    while (i < records_.size() && k == View::KeyLength(records_[i]) && v >= View::ValueLength(records_[i])) ++i;
    pos = i;
  }
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(pos), record);
  if (reindex) Reindex();
}

// Counting sort of the record positions by bucket; a stable pass keeps each
// bucket in array order.  Runs only while tables are built.
template <class Record, class View>
void MapArray<Record, View>::Reindex() {
  std::array<uint16_t, 257> count{};
  std::array<uint8_t, 256> peek{};
  for (const Record& r : records_) {
    const int32_t n = View::KeyLength(r);
    if (n == 0) continue;
    const unsigned b = Bucket(View::Key(r)[0]);
    ++count[b + 1];
    const uint8_t p = static_cast<uint8_t>(n < kInline ? n : kInline);
    if (p > peek[b]) peek[b] = p;
  }
  for (std::size_t b = 1; b < count.size(); ++b) count[b] = static_cast<uint16_t>(count[b] + count[b - 1]);
  for (unsigned b = 0; b < 256; ++b) {
    Slot& slot = slots_[b];
    slot.begin = count[b];
    slot.end = count[b + 1];
    slot.peek = peek[b];
    slot.unit = static_cast<KeyUnit>(slot.begin == slot.end ? b : 0);
    slot.decided = nullptr;
  }
  entries_.assign(count[256], Entry{});
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    const int32_t n = View::KeyLength(r);
    if (n == 0) continue;
    const KeyUnit* key = View::Key(r);
    const unsigned b = Bucket(key[0]);
    Slot& slot = slots_[b];
    // The bucket's first record in array order, if its key is one unit,
    // is what every input starting with that unit finds.
    if (count[b] == slot.begin && n == 1) {
      slot.unit = key[0];
      slot.decided = &r;
    }
    Entry& e = entries_[count[b]++];
    for (int32_t k = 0; k < n && k < kInline; ++k) {
      e.units |= Pack(key[k], k);
      e.mask |= Pack(static_cast<KeyUnit>(~KeyUnit{0}), k);
    }
    e.length = n;
    e.record = static_cast<uint32_t>(i);
  }
}

template class MapArray<SConversionByte2Byte, ByteForwardView>;
template class MapArray<SConversionByte2Word, WordForwardView>;
template class MapArray<SConversionByte2Word, WordReverseView>;

}  // namespace detail

bool CByte2ByteMap::Add(const char* key, const char* value, MapDirection direction, InsertOrder order, bool reindex) {
  const int32_t k = UnitLength(key), v = UnitLength(value);
  if (k > kMaxMapString || v > kMaxMapString) return false;
  if (direction != MapDirection::ReverseOnly) {
    SConversionByte2Byte r{};
    CopyUnits(r.key, key, k);
    r.keyLength = k;
    CopyUnits(r.value, value, v);
    r.valueLength = v;
    forward_.Insert(r, order, reindex);
  }
  if (direction != MapDirection::ForwardOnly) {
    SConversionByte2Byte r{};
    CopyUnits(r.key, value, v);
    r.keyLength = v;
    CopyUnits(r.value, key, k);
    r.valueLength = k;
    reverse_.Insert(r, order, reindex);
  }
  return true;
}

namespace {

template <class Record, class KeyUnit, class ValueUnit>
int32_t CopyOut(const Record* r, const KeyUnit* key, int32_t keyLength, const ValueUnit* value,
                int32_t valueLength, ValueUnit* valueOut, KeyUnit* matchedOut) {
  if (r == nullptr) {
    if (valueOut != nullptr) valueOut[0] = 0;
    if (matchedOut != nullptr) matchedOut[0] = 0;
    return 0;
  }
  if (valueOut != nullptr) CopyUnits(valueOut, value, valueLength);
  if (matchedOut != nullptr) CopyUnits(matchedOut, key, keyLength);
  return keyLength;
}

}  // namespace

int32_t CByte2ByteMap::LookupForward(const char* input, char* valueOut, char* matchedOut) const {
  const SConversionByte2Byte* r = forward_.Find(input);
  return r ? CopyOut(r, r->key, r->keyLength, r->value, r->valueLength, valueOut, matchedOut)
           : CopyOut<SConversionByte2Byte, char, char>(nullptr, nullptr, 0, nullptr, 0, valueOut, matchedOut);
}

int32_t CByte2ByteMap::LookupReverse(const char* input, char* valueOut, char* matchedOut) const {
  const SConversionByte2Byte* r = reverse_.Find(input);
  return r ? CopyOut(r, r->key, r->keyLength, r->value, r->valueLength, valueOut, matchedOut)
           : CopyOut<SConversionByte2Byte, char, char>(nullptr, nullptr, 0, nullptr, 0, valueOut, matchedOut);
}

bool CByte2WordMap::Add(const char* bytes, const char16_t* text, MapDirection direction, InsertOrder order,
                        bool reindex) {
  const int32_t b = UnitLength(bytes), t = UnitLength(text);
  if (b > kMaxMapString || t > kMaxMapString) return false;
  SConversionByte2Word r{};
  CopyUnits(r.bytes, bytes, b);
  r.bytesLength = b;
  CopyUnits(r.text, text, t);
  r.textLength = t;
  if (direction != MapDirection::ReverseOnly) forward_.Insert(r, order, reindex);
  if (direction != MapDirection::ForwardOnly) reverse_.Insert(r, order, reindex);
  return true;
}

int32_t CByte2WordMap::LookupForward(const char* input, char16_t* valueOut, char* matchedOut) const {
  const SConversionByte2Word* r = forward_.Find(input);
  return r ? CopyOut(r, r->bytes, r->bytesLength, r->text, r->textLength, valueOut, matchedOut)
           : CopyOut<SConversionByte2Word, char, char16_t>(nullptr, nullptr, 0, nullptr, 0, valueOut, matchedOut);
}

int32_t CByte2WordMap::LookupReverse(const char16_t* input, char* valueOut, char16_t* matchedOut) const {
  const SConversionByte2Word* r = reverse_.Find(input);
  return r ? CopyOut(r, r->text, r->textLength, r->bytes, r->bytesLength, valueOut, matchedOut)
           : CopyOut<SConversionByte2Word, char16_t, char>(nullptr, nullptr, 0, nullptr, 0, valueOut, matchedOut);
}

}  // namespace tvr
