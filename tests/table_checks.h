// Invariants of the converter tables, shared by the converters' tests: every
// pair of a table reaches its map (so a map holds as many records as its
// tables have pairs for that direction), and a map that must read one way
// has no two equal keys.  No test restates how many pairs a table has.
#ifndef TVR_TESTS_TABLE_CHECKS_H
#define TVR_TESTS_TABLE_CHECKS_H

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/conversion_map.h"
#include "core/digit_rows.h"
#include "test_util.h"
#include "unicode/unicode.h"

namespace tvr_test {

// The pairs of `tables` that a map adds in the forward / reverse direction:
// all but those of the other direction only.
// A map's tables: the ones a constructor adds to it, in order.
template <class Pair>
using Tables = std::vector<tvr::TableView<Pair>>;

template <class Pair>
std::size_t PairsBut(tvr::MapDirection other, const Tables<Pair>& tables) {
  std::size_t n = 0;
  for (const tvr::TableView<Pair>& t : tables)
    for (const Pair& p : t) n += p.direction != other;
  return n;
}
template <class Pair>
std::size_t ForwardPairs(const Tables<Pair>& tables) {
  return PairsBut(tvr::MapDirection::ReverseOnly, tables);
}
template <class Pair>
std::size_t ReversePairs(const Tables<Pair>& tables) {
  return PairsBut(tvr::MapDirection::ForwardOnly, tables);
}
template <class Pair>
std::size_t ForwardPairs(std::initializer_list<tvr::TableView<Pair>> tables) {
  return ForwardPairs(Tables<Pair>(tables));
}
template <class Pair>
std::size_t ReversePairs(std::initializer_list<tvr::TableView<Pair>> tables) {
  return ReversePairs(Tables<Pair>(tables));
}

// The key of a record, as hex, in either array of a map (a CByte2ByteMap's
// reverse records hold the pair's value as their key; a CByte2WordMap's
// keep their fields, the reverse array matching `text`).
inline std::string ForwardKey(const tvr::SConversionByte2Byte& r) { return Hex(std::string(r.key, r.keyLength)); }
inline std::string ForwardKey(const tvr::SConversionByte2Word& r) {
  return Hex(std::string(r.bytes, r.bytesLength));
}
inline std::string ReverseKey(const tvr::SConversionByte2Byte& r) { return ForwardKey(r); }
inline std::string ReverseKey(const tvr::SConversionByte2Word& r) {
  return Hex(std::u16string(r.text, r.textLength));
}

// Keys that more than one record of `records` holds (empty keys aside: they
// never match), each once, in order of first appearance.
template <class Record, class Key>
std::vector<std::string> RepeatedKeys(const std::vector<Record>& records, Key key) {
  std::map<std::string, int> seen;
  std::vector<std::string> repeated;
  for (const Record& r : records) {
    const std::string k = key(r);
    if (k.empty()) continue;
    if (++seen[k] == 2) repeated.push_back(k);
  }
  return repeated;
}
template <class Map>
std::vector<std::string> RepeatedForwardKeys(const Map& map) {
  return RepeatedKeys(map.ForwardRecords(), [](const auto& r) { return ForwardKey(r); });
}
template <class Map>
std::vector<std::string> RepeatedReverseKeys(const Map& map) {
  return RepeatedKeys(map.ReverseRecords(), [](const auto& r) { return ReverseKey(r); });
}

// The codes the Unicode converter reads text into: every byte of its
// tables' TvrCode sides, each once, rising.  A writer that serves Malayalam
// text needs a row for each of them.
inline std::vector<unsigned char> UnicodeCodes() {
  const tvr::CMal_TvrCode_UNICODE u;
  bool seen[256] = {};
  for (const tvr::CByte2WordMap* m : {&u.special, &u.independentVowels, &u.vowelSigns, &u.consonants, &u.symbols})
    for (const tvr::SConversionByte2Word& r : m->ReverseRecords())
      for (int32_t i = 0; i < r.bytesLength; ++i) seen[static_cast<unsigned char>(r.bytes[i])] = true;
  std::vector<unsigned char> codes;
  for (int c = 1; c < 256; ++c)
    if (seen[c]) codes.push_back(static_cast<unsigned char>(c));
  return codes;
}

// The codes of UnicodeCodes() for which `hasRow(code)` (the code as a
// one-byte string) is false, as hex: a writer's test expects none, or the
// ones it names.
template <class HasRow>
std::vector<std::string> CodesWithoutRow(HasRow hasRow) {
  std::vector<std::string> missing;
  for (unsigned char code : UnicodeCodes()) {
    const std::string key(1, static_cast<char>(code));
    if (!hasRow(key.c_str())) missing.push_back(Hex(key));
  }
  return missing;
}

}  // namespace tvr_test

#endif  // TVR_TESTS_TABLE_CHECKS_H
