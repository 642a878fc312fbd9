// Conversion maps: insertion order, first-match lookup, directions, and the
// first-unit index agreeing with a plain scan of the arrays.
#include "core/conversion_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tvr {
namespace {

// The buffer starts uninitialised, so returning it as a string relies on the lookup terminating it
// on a miss too. Its 64 chars hold the longest string Add accepts, 63, plus the terminator. `len`
// receives the units of input matched, 0 for a miss.
std::string Forward(const CByte2ByteMap& m, const char* in, int32_t* len = nullptr) {
  char value[64];
  const int32_t n = m.LookupForward(in, value);
  if (len) *len = n;
  return value;
}

std::string Reverse(const CByte2ByteMap& m, const char* in, int32_t* len = nullptr) {
  char value[64];
  const int32_t n = m.LookupReverse(in, value);
  if (len) *len = n;
  return value;
}

// Both keys match "abc"; "ab" wins although added later, because sorted insertion puts it ahead
// and the lookup takes the first match. "ac" fails on "ab" and falls through to "a".
TEST(ConversionMap, SortedLongestKeyWins) {
  CByte2ByteMap m;
  m.Add("a", "Y");
  m.Add("ab", "X");
  int32_t n;
  EXPECT_EQ(Forward(m, "abc", &n), "X");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Forward(m, "ac", &n), "Y");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Forward(m, "b", &n), "");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Forward(m, "", &n), "");
  EXPECT_EQ(n, 0);
}

TEST(ConversionMap, SameKeyShortestValueThenFirstAdded) {
  CByte2ByteMap m;
  m.Add("k", "PQ");
  m.Add("k", "Z");
  EXPECT_EQ(Forward(m, "k"), "Z");
  EXPECT_EQ(Reverse(m, "PQ"), "k");
  EXPECT_EQ(Reverse(m, "Z"), "k");

  // With values of equal length nothing but the order of adding is left to decide. The pair that
  // loses forwards must still be found by its own value in reverse.
  CByte2ByteMap equal;
  equal.Add("k", "P");
  equal.Add("k", "Q");
  EXPECT_EQ(Forward(equal, "k"), "P");
  EXPECT_EQ(Reverse(equal, "Q"), "k");
}

TEST(ConversionMap, SortedOrderOfRecords) {
  // The values are chosen to make each rule show: "bb" and "dd" differ by value length, "c" and
  // "e" tie and keep their order, and "a" drops behind them because "11" is longer than "1".
  CByte2ByteMap m;
  m.Add("a", "11");
  m.Add("bb", "1");
  m.Add("c", "1");
  m.Add("dd", "22");
  m.Add("e", "1");
  std::string keys;
  for (const auto& r : m.ForwardRecords()) keys += std::string(r.key) + ",";
  // Longest key first; within a length shortest value first; then order of adding.
  EXPECT_EQ(keys, "bb,dd,c,e,a,");
}

// A deletion and a miss both give an empty value; only the length tells them apart, 1 here against
// 0. The reverse array still holds the record, but its empty key must match nothing, or it would
// hit on every input without consuming a unit.
TEST(ConversionMap, EmptyValueDeletesForwardOnly) {
  CByte2ByteMap m;
  m.Add("k", nullptr);
  int32_t n;
  EXPECT_EQ(Forward(m, "kx", &n), "");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m.ReverseRecords().size(), 1u);
  EXPECT_EQ(Reverse(m, "k", &n), "");
  EXPECT_EQ(n, 0);
}

TEST(ConversionMap, Directions) {
  CByte2ByteMap m;
  m.Add("f", "F", MapDirection::ForwardOnly);
  m.Add("r", "R", MapDirection::ReverseOnly);
  EXPECT_EQ(Forward(m, "f"), "F");
  EXPECT_EQ(Reverse(m, "F"), "");
  EXPECT_EQ(Forward(m, "r"), "");
  EXPECT_EQ(Reverse(m, "R"), "r");
}

// Appended records are not sorted by length, so a short key added first hides a longer one:
// `abbrev` stops at "SUN" and leaves "DAY" unread.
TEST(ConversionMap, AppendKeepsOrderOfAdding) {
  CByte2ByteMap full, abbrev;
  full.Add("SUNDAY", "1", MapDirection::Both, InsertOrder::Append);
  full.Add("SUN", "2", MapDirection::Both, InsertOrder::Append);
  abbrev.Add("SUN", "2", MapDirection::Both, InsertOrder::Append);
  abbrev.Add("SUNDAY", "1", MapDirection::Both, InsertOrder::Append);
  int32_t n;
  EXPECT_EQ(Forward(full, "SUNDAY", &n), "1");
  EXPECT_EQ(n, 6);
  EXPECT_EQ(Forward(abbrev, "SUNDAY", &n), "2");
  EXPECT_EQ(n, 3);
}

TEST(ConversionMap, InputShorterThanKeyAndMatchedKey) {
  CByte2ByteMap m;
  m.Add("abc", "X");
  char value[64], matched[64];
  // The input ends inside the key, which is a miss, and a miss must clear both output buffers.
  EXPECT_EQ(m.LookupForward("ab", value, matched), 0);
  EXPECT_STREQ(value, "");
  EXPECT_STREQ(matched, "");
  EXPECT_EQ(m.LookupForward("abcd", value, matched), 3);
  EXPECT_STREQ(matched, "abc");
}

TEST(ConversionMap, RefusesStringsLongerThan63) {
  CByte2ByteMap m;
  const std::string s63(63, 'x'), s64(64, 'x');
  EXPECT_TRUE(m.Add(s63.c_str(), "v"));
  EXPECT_FALSE(m.Add(s64.c_str(), "v"));
  EXPECT_FALSE(m.Add("k", s64.c_str()));
  // A refused pair leaves no record behind, whichever side was too long.
  EXPECT_EQ(m.ForwardRecords().size(), 1u);
}

// The returned length counts units of the side searched: bytes forwards, 16-bit units in reverse.
// The two-unit text sorts ahead of its one-unit prefix, so the first reverse lookup takes 2 of its
// 3 units.
TEST(ConversionMap, WordMapCountsUnitsPerDirection) {
  CByte2WordMap m;
  m.Add("\x7A\x64", u"\x0D15");
  m.Add("\x7A", u"\x0D15\x0D4D");
  char16_t text[64];
  char bytes[64];
  EXPECT_EQ(m.LookupForward("\x7A\x64", text), 2);
  EXPECT_EQ(std::u16string(text), u"\x0D15");
  EXPECT_EQ(m.LookupReverse(u"\x0D15\x0D4D\x0D15", bytes), 2);
  EXPECT_STREQ(bytes, "\x7A");
  EXPECT_EQ(m.LookupReverse(u"\x0D15", bytes), 1);
  EXPECT_STREQ(bytes, "\x7A\x64");
}

// The first-unit index must return exactly the first match of a scan in
// array order.  Keys that share first units, differ only in later units, and
// have high bytes exercise the buckets.
TEST(ConversionMap, IndexAgreesWithLinearScan) {
  CByte2ByteMap m;
  const char* keys[] = {"a", "ab", "abc", "b", "\xFF", "\xFF\x01", "\x80", "ba", "abd", "a"};
  int v = 0;
  for (const char* k : keys) {
    std::string value = std::to_string(v++);
    // `v` has already advanced, so the first key (value "0") is sorted, the second appended, and
    // so on. The mixture leaves an array that is not purely longest first, so the index can't rely
    // on length order.
    m.Add(k, value.c_str(), MapDirection::Both, (v % 2) ? InsertOrder::Sorted : InsertOrder::Append);
  }
  const char* inputs[] = {"a", "ab", "abc", "abd", "abx", "b", "ba", "\xFF\x01", "\xFF", "\x80\x80", "c", ""};
  for (const char* in : inputs) {
    const SConversionByte2Byte* expected = nullptr;
    for (const auto& r : m.ForwardRecords())
      if (r.keyLength > 0 && std::string(in).compare(0, static_cast<size_t>(r.keyLength), r.key) == 0) {
        expected = &r;
        break;
      }
    // Records are compared by address, so of the two "a" entries the index must return the very
    // one the scan meets first.
    EXPECT_EQ(m.FindForward(in), expected) << "input '" << in << "'";
  }
}

// A randomized oracle: many maps of keys over a few units (shared first
// units, units alike in their low byte, keys longer than the index holds
// inline), every direction and both orders, probed with random inputs and
// key prefixes.  Each input sits in a buffer of exactly its own size, so
// the sanitizer run catches a read past the terminator.
template <class Unit>
std::vector<Unit> RandomString(std::mt19937& rng, const std::vector<Unit>& alphabet, int32_t maxLength) {
  std::vector<Unit> s(static_cast<size_t>(std::uniform_int_distribution<int32_t>(0, maxLength)(rng)));
  for (Unit& u : s) u = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
  s.push_back(0);
  return s;
}

template <class Record, class Unit, class KeyOf, class LengthOf>
const Record* ScanFirstMatch(const std::vector<Record>& records, const Unit* in, KeyOf keyOf, LengthOf lengthOf) {
  // A short input is safe here: its terminator differs from every key unit, so the comparison
  // stops there and reads no further.
  for (const Record& r : records) {
    const int32_t n = lengthOf(r);
    if (n == 0) continue;
    int32_t k = 0;
    while (k < n && in[k] == keyOf(r)[k]) ++k;
    if (k == n) return &r;
  }
  return nullptr;
}

template <class Unit>
std::vector<Unit> Probe(std::mt19937& rng, const std::vector<Unit>& alphabet, const std::vector<std::vector<Unit>>& keys) {
  // Half the probes start with a key (or a key cut short), so matches are common.
  if (keys.empty() || rng() % 2 == 0) return RandomString(rng, alphabet, 14);
  std::vector<Unit> s = keys[rng() % keys.size()];
  // The terminator comes off before resizing, so the cut or padding applies to the text alone. A
  // key "ab" may become anything from empty to "abaaa" when the alphabet starts with 'a'.
  s.pop_back();
  s.resize(static_cast<size_t>(std::uniform_int_distribution<size_t>(0, s.size() + 3)(rng)), alphabet[0]);
  s.push_back(0);
  return s;
}

TEST(ConversionMap, RandomizedIndexAgreesWithLinearScan) {
  // A fixed seed makes a failing map and probe come up again on the next run.
  std::mt19937 rng(20240611);
  const std::vector<char> bytes = {'a', 'b', 'c', '\x01', '\x80', '\xFF'};
  const std::vector<char16_t> words = {u'a', u'b', 0x0D15, 0x0015, 0x1515, 0x0D4D, 0xFFFF};
  const MapDirection directions[] = {MapDirection::Both, MapDirection::ForwardOnly, MapDirection::ReverseOnly};
  for (int map = 0; map < 200; ++map) {
    CByte2ByteMap b2b;
    CByte2WordMap b2w;
    std::vector<std::vector<char>> byteKeys;
    std::vector<std::vector<char16_t>> wordKeys;
    const int pairs = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int p = 0; p < pairs; ++p) {
      std::vector<char> key = RandomString(rng, bytes, 12), value = RandomString(rng, bytes, 12);
      std::vector<char16_t> text = RandomString(rng, words, 12);
      const MapDirection d = directions[rng() % 3];
      const InsertOrder order = rng() % 2 ? InsertOrder::Sorted : InsertOrder::Append;
      b2b.Add(key.data(), value.data(), d, order);
      b2w.Add(key.data(), text.data(), d, order);
      // Keys and values both seed the byte probes, since reverse lookups search by value. They are
      // kept whatever the pair's direction, so some probes start with a key the searched array
      // lacks.
      byteKeys.push_back(key);
      byteKeys.push_back(value);
      wordKeys.push_back(text);
    }
    for (int probe = 0; probe < 100; ++probe) {
      const std::vector<char> in = Probe(rng, bytes, byteKeys);
      const std::vector<char16_t> in16 = Probe(rng, words, wordKeys);
      // In a byte map's reverse records `key` is the searched side as well, so one pair of
      // accessors serves both directions. The word map's fields differ in type, so its scans
      // switch from `bytes` to `text`.
      auto key = [](const SConversionByte2Byte& r) { return r.key; };
      auto keyLength = [](const SConversionByte2Byte& r) { return r.keyLength; };
      EXPECT_EQ(b2b.FindForward(in.data()), ScanFirstMatch(b2b.ForwardRecords(), in.data(), key, keyLength));
      EXPECT_EQ(b2b.FindReverse(in.data()), ScanFirstMatch(b2b.ReverseRecords(), in.data(), key, keyLength));
      EXPECT_EQ(b2w.FindForward(in.data()),
                ScanFirstMatch(b2w.ForwardRecords(), in.data(), [](const SConversionByte2Word& r) { return r.bytes; },
                               [](const SConversionByte2Word& r) { return r.bytesLength; }));
      EXPECT_EQ(b2w.FindReverse(in16.data()),
                ScanFirstMatch(b2w.ReverseRecords(), in16.data(), [](const SConversionByte2Word& r) { return r.text; },
                               [](const SConversionByte2Word& r) { return r.textLength; }));
    }
  }
}

}  // namespace
}  // namespace tvr
