// CTvrCode_Braille: TvrCode to Braille ASCII, and Braille ASCII to Unicode
// Braille patterns.
#include "braille/braille.h"

#include <cstdio>
#include <string>
#include <vector>

#include "braille/braille_ascii.h"
#include "core/normaliser.h"
#include "platform/utf8.h"
#include "service/options.h"
#include "service/property_store.h"
#include "table_checks.h"
#include "test_util.h"
#include "unicode/unicode.h"

namespace {

using tvr::CTvrCode_Braille;
using tvr::PropertyStore;
using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

CTvrCode_Braille& Braille() {
  static CTvrCode_Braille braille;
  braille.Fill();
  return braille;
}

// Options as letters: N = Nemeth, B = subscript (below), P = superscript.
PropertyStore Store(const std::string& options) {
  PropertyStore store;
  if (options.find('N') != std::string::npos) store.Set(tvr::kKeyNemeth, "TRUE");
  if (options.find('B') != std::string::npos) store.Set(tvr::kKeySubscript, "TRUE");
  if (options.find('P') != std::string::npos) store.Set(tvr::kKeySuperscript, "TRUE");
  return store;
}

// Converts with a guarded buffer and checks nothing went past `capacity`.
std::string Convert(const PropertyStore& store, const std::string& tvrcode, int32_t capacity) {
  GuardedBuffer<char> out(capacity);
  Braille().FromTvrCode(tvr::OptionsFromStore(store), tvrcode.c_str(), out.data(), capacity);
  EXPECT_TRUE(out.Check());
  return out.Text();
}

std::string Convert(const PropertyStore& store, const std::string& tvrcode) {
  return Convert(store, tvrcode, static_cast<int32_t>(4 * tvrcode.size() + 64));
}

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

struct Case {
  const char* what;
  const char* options;
  const char* tvrcode;  // hex
  const char* cells;    // hex
};

const Case kCases[] = {
    // Letters and the inherent vowel.
    {"ka", "", "7A 64", "4B"},
    {"dead k takes the halant first", "", "7A", "40 4B"},
    {"kta", "", "7A 89 64", "40 4B 54"},
    {"ki", "", "7A 66", "4B 49"},
    {"kr̥", "", "7A 6A", "4B 22 52"},
    {"ka then the letter i: the a is written", "", "7A 64 66", "4B 41 49"},
    {"a with the joiner is written", "", "7A 64 5E", "4B 41"},
    {"a with the separator is written", "", "7A 64 5F 64", "4B 41 41"},
    {"dead k, separator, independent a", "", "7A 5F 64", "40 4B 41"},
    {"independent vowels", "", "64 65 76", "41 3E 5B"},
    {"kṣa as one cell", "", "7A 9F 64", "51"},
    {"jña as one cell", "", "81 83 64", "3A"},
    {"chillu of na", "", "8D 5E", "40 4E"},
    {"half-u after ka", "", "7A 68 5E", "4B 55"},
    {"qa before ka", "", "7A AA 64", "22 4B"},
    {"ca with nukta", "", "7F AA 64", "22 43"},
    {"dead ca with nukta", "", "7F AA", "40 22 43"},
    {"gha with a nukta it has no cell for", "", "7D AA 64", "40 3C 41"},
    {"ra, second form", "", "DD 64", "52"},
    {"vowel without cells after a consonant", "", "7A 6E", "4B"},
    {"consonants without cells", "", "E1 64 8F", "41"},
    {"codes without cells", "", "6E AB B1 BE D7 D8 F0", ""},
    {"anusvara and visarga", "", "7A 64 58 7A 64 59", "4B 3B 4B 2C"},

    // Numbers.
    {"digits", "", "4B 4C", "23 41 42"},
    {"Nemeth digits", "N", "4B 4C", "23 31 32"},
    {"subscript: no number sign", "B", "4B 4C", "3B 41 42"},
    {"superscript: no number sign", "P", "4B 4C", "5E 41 42"},
    {"subscript with Nemeth", "BN", "4B 4C", "3B 31 32"},
    {"decimal point", "", "4B 2E 4C", "23 41 2E 42"},
    {"full stop after a number", "", "4B 2E", "23 41 34"},
    {"full stop before a space", "", "4B 2E 20 7A 64", "23 41 34 20 4B"},
    {"fraction line", "", "4B 2F 4C", "23 41 2F 42"},
    {"solidus outside a number", "", "7A 64 2F", "4B 5F 2F"},
    {"one hyphen keeps the number", "", "4B 2D 4C", "23 41 2D 42"},
    {"two hyphens start a new number", "", "4B 2D 2D 4C", "23 41 2D 2D 23 42"},
    {"hyphens apart keep the number", "", "4B 2D 2C 2D 4C", "23 41 2D 31 2D 42"},
    {"anusvara ends the number", "", "4B 58 4C", "23 41 3B 23 42"},
    {"separator ends the number", "", "4B 5F 4C", "23 41 23 42"},
    {"semicolon ends the number", "", "4B 31 4C", "23 41 32 23 42"},
    {"colon keeps the number", "", "4B 30 4C", "23 41 33 42"},
    {"apostrophe keeps the number", "", "4B 27 4C", "23 41 30 27 42"},
    {"reverse solidus keeps the number", "", "4B 38 4C", "23 41 5F 2A 42"},
    {"each word a new number", "", "4B 20 4C", "23 41 20 23 42"},
    {"a letter does not end the number", "", "4B 4C 7A 64 4D", "23 41 42 4B 43"},
    {"thousands comma", "", "4B 2C 4A 4A 4A", "23 41 31 4A 4A 4A"},
    {"thousands comma, Nemeth", "N", "4B 2C 4A 4A 4A", "23 31 2C 30 30 30"},
    {"number ten sign", "", "C8", "23 41 4A"},
    {"rupee sign and a number", "", "43 4B", "2C 52 53 23 41"},

    // Signs and punctuation; Nemeth before literary.
    {"three full stops before one", "", "2E 2E 2E 2E", "27 27 27 34"},
    {"two full stops", "", "2E 2E", "34 34"},
    {"left double quotation mark", "", "3C 3C", "38"},
    {"left single quotation mark", "", "3C", "2C 38"},
    {"right double quotation mark", "", "27 27", "30"},
    {"right double quotation mark, Nemeth", "N", "27 27", "27 27"},
    {"colon", "", "30", "33"},
    {"colon, Nemeth", "N", "30", "22 31"},
    {"two colons, Nemeth", "N", "30 30", "3B 32"},
    {"no Nemeth cell: literary", "N", "21 35", "36 38"},
    {"circumflex and tilde have no literary cells", "", "3A 40", ""},
    {"circumflex and tilde, Nemeth", "N", "3A 40", "5F 3C 40 3A"},
    {"om sign", "", "42", "4F 40 4D"},

    // Quotation marks open and close in turn, across words.
    {"three quotation marks", "", "22 22 22", "38 30 38"},
    {"quotation across words", "", "22 7A 64 20 7A 64 22", "38 4B 20 4B 30"},
    {"left double quote is no toggle", "", "3C 3C 22", "38 38"},

    // Words, separators and level indicators.
    {"space", "", "7A 64 20 7A 64", "4B 20 4B"},
    {"tab is copied", "", "7A 64 09 7A 64", "4B 09 4B"},
    {"empty word between CR and LF", "P", "7A 64 0D 0A 7A 64", "5E 4B 0D 5E 0A 5E 4B"},
    {"empty text", "B", "", "3B"},
    {"separator at the end", "B", "7A 64 20", "3B 4B 20 3B"},
    {"subscript wins over superscript", "BP", "7A 64", "3B 4B"},
    {"control run", "", "0B 0B 7A", "0B 0B 40 4B"},
    {"control run ends at the separator", "P", "0B 0D 0A 7A 64", "5E 0B 0D 5E 0A 5E 4B"},

    // Escapes of characters Braille has no cells for write nothing.
    {"escape", "", "FF 30 30 45 39 7A 64", "4B"},
    {"escape in a number", "", "4B FF 30 30 45 39 4C", "23 41 42"},
    {"a short escape ends with its word", "", "FF 30 20 7A 64", "4B"},
};

// Western digits and Latin letters reach TvrCode as escapes ("1" is 0xFF
// "0031").  Before this change Braille wrote no cell for any escape (the
// `classic` cells); now a Western digit is written as the digit of the same
// value, under the same number rules, and a Latin letter as English Braille
// writes it: its letter cell, the capital sign dot 6 before a capital, the
// letter sign dots 56 before a..j right after a digit.
struct MendCase {
  const char* what;
  const char* options;
  const char* tvrcode;  // "'text'" stands for the escapes of its characters, its spaces as 0x20
  const char* cells;
  const char* classic;
};

// TvrCode for the cases: hex bytes, with 'quoted' ASCII as escapes.
std::string Code(const char* spec) {
  std::string out;
  for (const char* p = spec; *p != 0;) {
    if (*p != '\'') {
      const char* end = p;
      while (*end != 0 && *end != '\'') ++end;
      out += Bytes(std::string(p, end).c_str());
      p = end;
      continue;
    }
    for (++p; *p != 0 && *p != '\''; ++p) {
      if (*p == ' ') {
        out += ' ';
        continue;
      }
      char escape[6];
      std::snprintf(escape, sizeof escape, "\xFF%04X", static_cast<unsigned>(static_cast<unsigned char>(*p)));
      out += escape;
    }
    if (*p == '\'') ++p;
  }
  return out;
}

const MendCase kMendCases[] = {
    {"a Western digit", "", "'1'", "23 41", ""},
    {"Western digits", "", "'12'", "23 41 42", ""},
    {"Western and Malayalam digits make one number", "", "4B '2'", "23 41 42", "23 41"},
    {"a decimal point between Western digits", "", "'1' 2E '5'", "23 41 2E 45", "34"},
    {"Western digits, Nemeth", "N", "'12'", "23 31 32", ""},
    {"Western digits, subscript", "B", "'12'", "3B 41 42", "3B"},
    {"a Western digit after two hyphens", "", "'1' 2D 2D '2'", "23 41 2D 2D 23 42", "2D 2D"},
    {"Chapter 12: ,CHAPTER #AB", "", "'Chapter 12'", "2C 43 48 41 50 54 45 52 20 23 41 42", "20"},
    {"e-mail: E-MAIL", "", "'e' 2D 'mail'", "45 2D 4D 41 49 4C", "2D"},
    {"a..j after a digit take the letter sign", "", "'1a'", "23 41 3B 41", ""},
    {"k..z after a digit do not", "", "'1k'", "23 41 4B", ""},
    {"a capital after a digit: the capital sign", "", "'1A'", "23 41 2C 41", ""},
    {"a letter ends the number", "", "'1a2'", "23 41 3B 41 23 42", ""},
    {"a Malayalam letter does not", "", "'1' 7A 64 '2'", "23 41 4B 42", "4B"},
    {"a letter after a Malayalam syllable", "", "7A 64 'b'", "4B 42", "4B"},
    {"capitals before a Malayalam word", "", "'PDF' 20 90 65", "2C 50 2C 44 2C 46 20 50 3E", "20 50 3E"},
};

TEST(BrailleTest, WesternDigitsAndLatinLetters) {
  for (const MendCase& c : kMendCases) {
    SCOPED_TRACE(c.what);
    const std::string cells = Convert(Store(c.options), Code(c.tvrcode));
    EXPECT_EQ(Hex(cells), Hex(Bytes(c.cells)));
    EXPECT_NE(Hex(cells), Hex(Bytes(c.classic)));
  }
}

TEST(BrailleTest, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hex(Convert(Store(c.options), Bytes(c.tvrcode))), Hex(Bytes(c.cells)));
  }
}

// Each property is read at the start of a conversion: keys exactly, values
// without regard to case, only "TRUE" turning an option on.
TEST(BrailleTest, Properties) {
  struct PropertyCase {
    std::vector<std::pair<const char*, const char*>> set;  // in order
    const char* cells;  // of 7A 64 20 4B 4C
  };
  const PropertyCase cases[] = {
      {{}, "4B 20 23 41 42"},
      {{{"TVR_KEY_NEMETH", "TRUE"}}, "4B 20 23 31 32"},
      {{{"TVR_KEY_NEMETH", "true"}}, "4B 20 23 31 32"},
      {{{"TVR_KEY_NEMETH", "tRuE"}}, "4B 20 23 31 32"},
      {{{"TVR_KEY_NEMETH", "yes"}}, "4B 20 23 41 42"},
      {{{"TVR_KEY_NEMETH", "TRUE "}}, "4B 20 23 41 42"},
      {{{"tvr_key_nemeth", "TRUE"}}, "4B 20 23 41 42"},
      {{{"TVR_KEY_NEMETH", "TRUE"}, {"TVR_KEY_NEMETH", ""}}, "4B 20 23 41 42"},
      {{{"TVR_KEY_NEMETH", "TRUE"}, {"TVR_KEY_NEMETH", "false"}}, "4B 20 23 41 42"},
      {{{"TVR_KEY_NEMETH", "no"}, {"TVR_KEY_NEMETH", "true"}}, "4B 20 23 31 32"},
      {{{"TVR_KEY_SUBSCRIPT", "true"}}, "3B 4B 20 3B 41 42"},
      {{{"TVR_KEY_Subscript", "TRUE"}}, "4B 20 23 41 42"},
      {{{"TVR_KEY_SUPERSCRIPT", "True"}}, "5E 4B 20 5E 41 42"},
      {{{"TVR_KEY_SUPERSCRIPT", "TRUE"}, {"TVR_KEY_NEMETH", "TRUE"}}, "5E 4B 20 5E 31 32"},
      {{{"TVR_KEY_SUBSCRIPT", "TRUE"}, {"TVR_KEY_SUPERSCRIPT", "TRUE"}, {"TVR_KEY_NEMETH", "TRUE"}},
       "3B 4B 20 3B 31 32"},
      {{{"TVR_KEY_LANGUAGE", "TRUE"}}, "4B 20 23 41 42"},
  };
  const std::string text = Bytes("7A 64 20 4B 4C");
  for (const PropertyCase& c : cases) {
    PropertyStore store;
    std::string trace;
    for (const auto& kv : c.set) {
      store.Set(kv.first, kv.second);
      trace += std::string(kv.first) + "=" + kv.second + " ";
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(Hex(Convert(store, text)), Hex(Bytes(c.cells)));
  }
}

// Options and the open quotation mark belong to one conversion.
TEST(BrailleTest, StateDoesNotOutliveAConversion) {
  EXPECT_EQ(Hex(Convert(Store("NB"), Bytes("4B"))), "3B 31");
  EXPECT_EQ(Hex(Convert(Store(""), Bytes("4B"))), "23 41");
  EXPECT_EQ(Hex(Convert(Store(""), Bytes("22"))), "38");
  EXPECT_EQ(Hex(Convert(Store(""), Bytes("22"))), "38");
}

// Only whole words are written; nothing goes past the capacity.
TEST(BrailleTest, CapacityCutsBetweenWords) {
  struct CapacityCase {
    const char* options;
    const char* tvrcode;
    int32_t capacity;
    const char* cells;
  };
  const CapacityCase cases[] = {
      {"", "7A 64 20 7A 64 20 7A 64", 6, "4B 20 4B 20 4B"},
      {"", "7A 64 20 7A 64 20 7A 64", 5, "4B 20 4B 20"},
      {"", "7A 64 20 7A 64 20 7A 64", 4, "4B 20"},
      {"", "7A 64 20 7A 64 20 7A 64", 3, "4B 20"},
      {"", "7A 64 20 7A 64 20 7A 64", 2, ""},
      {"", "7A 64 20 7A 64 20 7A 64", 1, ""},
      {"", "7A 64 20 7A 64 20 7A 64", 0, ""},
      {"", "7A 7A 64", 3, ""},
      {"", "7A 7A 64", 4, "40 4B 4B"},
      {"B", "", 1, ""},
      {"B", "", 2, "3B"},
      {"B", "7A 64 20", 4, "3B 4B 20"},
      {"B", "7A 64 20", 5, "3B 4B 20 3B"},
      {"", "4B 20 4C", 5, "23 41 20"},
      {"", "22 7A 64 20 22", 4, "38 4B 20"},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(std::string(c.tvrcode) + " capacity " + std::to_string(c.capacity));
    EXPECT_EQ(Hex(Convert(Store(c.options), Bytes(c.tvrcode), c.capacity)), Hex(Bytes(c.cells)));
  }
}

// At every capacity the output is the conversion of the words that fit,
// their level indicators included, and the indicator of the final empty
// word only once all of them do.  The first word's piece is the longest a
// step builds: the indicator and a run of 31 control bytes.
TEST(BrailleTest, EveryCapacityCutsAfterAWord) {
  const std::string words[] = {Repeat(Bytes("01"), 31) + Bytes("20"), Bytes("7A 64 20"), Repeat(Bytes("7A 64"), 40) + Bytes("0A")};
  std::string text;
  std::vector<std::string> prefixes = {""};  // the cells of the first k words
  for (const std::string& w : words) {
    text += w;
    const std::string cells = Convert(Store("B"), text);
    prefixes.push_back(cells.substr(0, cells.size() - 1));  // without the final empty word's indicator
  }
  const std::string whole = Convert(Store("B"), text);
  for (int32_t capacity = 1; capacity <= static_cast<int32_t>(whole.size()) + 2; ++capacity) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    std::string expected = whole;
    if (static_cast<int32_t>(whole.size()) + 1 > capacity) {
      expected.clear();
      for (const std::string& p : prefixes)
        if (static_cast<int32_t>(p.size()) + 1 <= capacity) expected = p;
    }
    EXPECT_EQ(Hex(Convert(Store("B"), text, capacity)), Hex(expected));
  }
}

TEST(BrailleTest, NullArguments) {
  char out[8] = "xxxxxxx";
  Braille().FromTvrCode(tvr::ConversionOptions(), nullptr, out, 8);
  EXPECT_EQ(out[0], 0);
  Braille().FromTvrCode(tvr::ConversionOptions(), "\x7A", nullptr, 8);
}

// Words are converted whole whatever their length, each with one level
// indicator and one number state.
TEST(BrailleTest, LongWordsAreConvertedWhole) {
  const std::string ka = Bytes("7A 64");
  const std::string longWord = Repeat(ka, 5000);
  EXPECT_EQ(Convert(Store(""), longWord + Bytes("20 4B 4C")), Repeat("K", 5000) + Bytes("20 23 41 42"));
  EXPECT_EQ(Convert(Store("B"), longWord + Bytes("20") + longWord),
            Bytes("3B") + Repeat("K", 5000) + Bytes("20 3B") + Repeat("K", 5000));

  // Few bytes, many cells: the vowel l̥ gives three cells.
  EXPECT_EQ(Convert(Store(""), Repeat(Bytes("6C"), 300) + Bytes("20 7A 64")),
            Repeat(Bytes("4C 22 52"), 300) + Bytes("20 4B"));

  // One number sign for a long number.
  EXPECT_EQ(Convert(Store(""), Repeat(Bytes("4B"), 3000)), Bytes("23") + Repeat("A", 3000));

  // A long run of control characters, copied in pieces.
  EXPECT_EQ(Convert(Store(""), Repeat(Bytes("0B"), 100)), Repeat(Bytes("0B"), 100));

  // The capacity still cuts between whole words.
  const std::string text = ka + Bytes("20") + longWord;
  EXPECT_EQ(Convert(Store(""), text, 2 + 5000 + 1), Bytes("4B 20") + Repeat("K", 5000));
  EXPECT_EQ(Convert(Store(""), text, 2 + 5000), Bytes("4B 20"));
  EXPECT_EQ(Convert(Store(""), text, 100), Bytes("4B 20"));
}

// Malayalam words from the dictionary, read through the Unicode reader and
// the normaliser: every word gives cells and nothing else, a text of many
// words gives the cells of its words one after another, and every capacity
// keeps the longest run of whole words that fits.
TEST(BrailleTest, DictionaryWords) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  ASSERT_FALSE(words.empty());
  const tvr::CMal_TvrCode_UNICODE unicode;
  const tvr::TvrCodeNormaliser normaliser;
  const PropertyStore none;
  std::vector<char16_t> utf16;
  std::vector<char> raw, tvrcode;
  std::string text, joined;
  std::vector<std::size_t> wordEnds;  // in `joined`, each word's separator included
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const int32_t n = static_cast<int32_t>(word.size());
    utf16.assign(static_cast<std::size_t>(n) + 1, 0);
    const int32_t units = tvr::platform::Utf8ToUtf16(word.data(), n, utf16.data(), n);
    utf16[static_cast<std::size_t>(units)] = 0;
    raw.assign(static_cast<std::size_t>(20 * units + 64), 0);
    unicode.ToTvrCode(utf16.data(), -1, raw.data(), static_cast<int32_t>(raw.size()));
    tvrcode.assign(raw.size() * 4, 0);
    normaliser.Normalise(raw.data(), -1, tvrcode.data(), static_cast<int32_t>(tvrcode.size()));
    const std::string code(tvrcode.data());
    if (code.empty() || code.find_first_of(" \t\r\n\"") != std::string::npos) continue;

    const std::string cells = Convert(none, code);
    // A character the reader escapes (vocalic l, for one) gives no cell.
    if (code.find('\xFF') == std::string::npos) {
      ASSERT_FALSE(cells.empty()) << word;
    }
    for (unsigned char c : cells) ASSERT_TRUE(c >= 0x20 && c <= 0x5F) << word << ": " << Hex(cells);
    if (!text.empty()) {
      text += ' ';
      joined += ' ';
      wordEnds.back() += 1;
    }
    text += code;
    joined += cells;
    wordEnds.push_back(joined.size());
  }
  ASSERT_GT(wordEnds.size(), 1000u);
  const int32_t whole = static_cast<int32_t>(joined.size()) + 1;
  EXPECT_EQ(Convert(none, text, whole), joined);
  for (int32_t capacity : {whole - 1, whole / 2, whole / 3, 1000, 513, 100, 2}) {
    std::size_t fits = 0;
    for (std::size_t end : wordEnds)
      if (static_cast<int32_t>(end) < capacity) fits = end;
    SCOPED_TRACE(capacity);
    EXPECT_EQ(Convert(none, text, capacity), joined.substr(0, fits));
  }
}

TEST(BrailleTest, Tables) {
  CTvrCode_Braille fresh;
  EXPECT_TRUE(fresh.VowelCells().ForwardRecords().empty());
  EXPECT_TRUE(fresh.SymbolCells().ForwardRecords().empty());

  const CTvrCode_Braille& b = Braille();
  const tvr::CByte2ByteMap* maps[] = {&b.VowelCells(), &b.ConsonantCells(), &b.SymbolCells(), &b.NemethCells(),
                                      &b.NumberPunctuationCells()};
  const tvr::TableView<tvr::BytePair> tables[] = {tvr::braille::kVowelCells, tvr::braille::kConsonantCells,
                                                  tvr::braille::kSymbolCells, tvr::braille::kNemethCells,
                                                  tvr::braille::kNumberPunctuationCells};
  // Every pair reaches its map, forward only, and no map lists a key twice.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(maps[i]->ForwardRecords().size(), tables[i].size);
    EXPECT_TRUE(maps[i]->ReverseRecords().empty());
    EXPECT_EQ(tvr_test::RepeatedForwardKeys(*maps[i]), std::vector<std::string>());
    // No key reaches across a word separator: lookups stay inside a word.
    for (const tvr::SConversionByte2Byte& r : maps[i]->ForwardRecords()) {
      EXPECT_GT(r.keyLength, 0);
      const std::string key(r.key, static_cast<std::size_t>(r.keyLength));
      if (key != " ") {
        EXPECT_EQ(key.find_first_of(" \t\r\n"), std::string::npos) << Hex(key);
      }
    }
  }
  Braille().Fill();
  EXPECT_EQ(b.VowelCells().ForwardRecords().size(), tvr::braille::kVowelCells.size);
  // Every code the Unicode converter reads has cells.
  EXPECT_EQ(tvr_test::CodesWithoutRow([&b](const char* k) {
              return b.VowelCells().FindForward(k) || b.ConsonantCells().FindForward(k) ||
                     b.SymbolCells().FindForward(k);
            }),
            std::vector<std::string>());

  // Sorted: longest key first.
  EXPECT_EQ(Hex(b.SymbolCells().ForwardRecords().front().key), "2E 2E 2E");
  EXPECT_EQ(Hex(b.NemethCells().ForwardRecords().front().key), "30 30");
  EXPECT_EQ(b.ConsonantCells().ForwardRecords().front().keyLength, 2);
  EXPECT_EQ(b.ConsonantCells().ForwardRecords().back().keyLength, 1);

  // Longest match wins.
  const tvr::SConversionByte2Byte* r = b.ConsonantCells().FindForward(Bytes("7A 9F 64").c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Hex(r->value), "51");
  r = b.ConsonantCells().FindForward(Bytes("7A 89").c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Hex(r->value), "4B");
  r = b.SymbolCells().FindForward(Bytes("3C 3C 3C").c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->keyLength, 2);
  EXPECT_EQ(Hex(r->value), "38");
}

// Dot numbers as a Unicode Braille pattern.
char16_t Pattern(const char* dots) {
  unsigned bits = 0;
  for (const char* p = dots; *p != 0; ++p) bits |= 1u << (*p - '1');
  return static_cast<char16_t>(0x2800 + bits);
}

TEST(BrailleAsciiTest, Cells) {
  EXPECT_EQ(tvr::BrailleAsciiCell(' '), 0x2800);
  EXPECT_EQ(tvr::BrailleAsciiCell('A'), Pattern("1"));
  EXPECT_EQ(tvr::BrailleAsciiCell('@'), Pattern("4"));
  EXPECT_EQ(tvr::BrailleAsciiCell('#'), Pattern("3456"));
  EXPECT_EQ(tvr::BrailleAsciiCell(';'), Pattern("56"));
  EXPECT_EQ(tvr::BrailleAsciiCell('^'), Pattern("45"));
  EXPECT_EQ(tvr::BrailleAsciiCell('='), Pattern("123456"));
  EXPECT_EQ(tvr::BrailleAsciiCell('"'), Pattern("5"));
  EXPECT_EQ(tvr::BrailleAsciiCell('\\'), Pattern("1256"));
  EXPECT_EQ(tvr::BrailleAsciiCell('0'), Pattern("356"));
  EXPECT_EQ(tvr::BrailleAsciiCell('k'), Pattern("13"));
  EXPECT_EQ(tvr::BrailleAsciiCell('\n'), u'\n');
  EXPECT_EQ(tvr::BrailleAsciiCell(0x80), 0x80);

  std::vector<bool> seen(64, false);
  for (unsigned b = 0x20; b <= 0x5F; ++b) {
    const char16_t u = tvr::BrailleAsciiCell(static_cast<unsigned char>(b));
    ASSERT_GE(u, 0x2800);
    ASSERT_LE(u, 0x283F);
    EXPECT_FALSE(seen[u - 0x2800]) << b;
    seen[u - 0x2800] = true;
  }

  // kṣa, a dead k, a number.
  std::u16string text;
  tvr::BrailleAsciiToUnicode(Convert(Store(""), Bytes("7A 9F 64 7A 20 4B")).c_str(), text);
  EXPECT_EQ(text, (std::u16string{Pattern("12345"), Pattern("4"), Pattern("13"), 0x2800, Pattern("3456"),
                                  Pattern("1")}));
}

}  // namespace
