// CTvrCode_iso15919Ansi: TvrCode <-> the 8-bit ISO 15919 font encoding.
// Cases both ways, the colon rules (with this encoding's larger aspirate
// set), the rupee sign that is only written, bytes that read as another
// code, escapes and dropped bytes, control runs, capacity cuts, and the
// table's size and order.
#include "translit/iso15919_ansi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "table_checks.h"
#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

const CTvrCode_iso15919Ansi& IsoAnsi() {
  static CTvrCode_iso15919Ansi converter;
  converter.Fill();  // only the first call fills
  return converter;
}

std::string Write(const std::string& tvr) {
  std::vector<char> out(tvr.size() * 4 + 8);
  IsoAnsi().FromTvrCode(tvr.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  return out.data();
}

std::string Read(const std::string& bytes) {
  std::vector<char> out(bytes.size() * 6 + 8);
  IsoAnsi().ToTvrCode(bytes.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  return out.data();
}

enum Dir { BothWays, WriteOnly, ReadOnly };

struct Case {
  const char* tvrcode;  // hex bytes
  const char* encoded;  // hex bytes
  Dir dir;
  const char* note;
};

const Case kCases[] = {
    // Words and syllables.
    {"94 64 99 64 95 65 9A 64 58", "6D 61 6C 61 79 A1 A9 61 AF", BothWays, "malayāḷaṁ"},
    {"7A 7A 64", "6B 6B 61", BothWays, "conjunct"},
    {"68 5E", "CE", BothWays, "half-u"},
    {"8D 68 5E", "6E CE", BothWays, "nŭ"},
    {"8D 5E 7A 5F 64", "6E C4 6B C5 61", BothWays, "joiner and separator"},
    // The colon between letters that would read as one.
    {"7A A1 64", "6B 3A 68 61", BothWays, "k + h is not kh"},
    {"7B 64", "6B 68 61", BothWays, "kh"},
    {"80 A1", "63 68 3A 68", BothWays, "ch + h: in this encoding's aspirate set"},
    {"9E A1", "BE 3A 68", BothWays, "ś + h"},
    {"A0 A1", "73 3A 68", BothWays, "s + h"},
    {"9F A1", "BD 68", BothWays, "ṣ + h needs no colon"},
    {"84 A1", "BF 3A 68", BothWays, "ṭ + h"},
    {"85", "BF 68", BothWays, "ṭh"},
    {"86 AA A1", "B8 3A 68", BothWays, "ṛ + h: the first byte decides"},
    {"87 AA", "B8 68", BothWays, "ṛh"},
    {"7A 64 66", "6B 61 3A 69", BothWays, "a + i is not ai"},
    {"7A 72", "6B 61 69", BothWays, "ai"},
    {"64 68", "61 3A 75", BothWays, "a + u is not au"},
    {"76", "61 75", BothWays, "au"},
    {"A1", "D2", ReadOnly, "second glyph of h"},
    // The rupee sign is written "rs" but "rs" reads as ra, sa.
    {"43", "72 73", WriteOnly, "rupee sign"},
    {"96 A0", "72 73", BothWays, "ra sa, not the rupee sign"},
    {"89 65 96 A0 64", "74 A1 72 73 61", BothWays, "r + s inside a word"},
    // Codes that read as another, or are dropped.
    {"DD", "72", WriteOnly, "ra second form; reads as 96"},
    {"95 AA", "C1", WriteOnly, "y + nukta; reads as DC"},
    {"DC", "C1", BothWays, "ẏ"},
    {"8D AA", "6E", WriteOnly, "n + nukta has no pair: the nukta is dropped"},
    {"6E BE AA", "", WriteOnly, "codes without a pair"},
    {"AF C8 C9 CA", "", WriteOnly, "pairs without bytes"},
    {"27 27 3C 3C", "27 27 60 60", BothWays, "double quotes byte by byte"},
    // Vowels, signs, nukta forms and accents.
    {"67 69 6A 6B 6C 6D 6F 71 73 75", "A7 C0 BB BC AB AC A4 A3 B6 B5", BothWays, "vowels with diacritics"},
    {"57 59 D7 42 41", "B0 A6 AE B5 B0 3A 27", BothWays, "signs, om, avagraha"},
    {"7E 83 88 8E 97 9B 9E", "B1 B2 B3 B4 BA AA BE", BothWays, "consonants with diacritics"},
    {"7A AA 7B AA 7C AA 7F AA 81 AA 91 AA", "71 A8 A5 CD 7A 66", BothWays, "nukta forms"},
    {"AB AC AD AE B1 B0 D8", "C6 C7 C8 D5 D6 D7 CA", BothWays, "accent marks"},
    // Punctuation and digits.
    {"20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F", "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F", BothWays,
     "0x20 block as itself"},
    {"30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F 40", "3A 3B 3C 3D 3E 3F 40 5B 5C 5D 5E 5F 60 7B 7C 7D 7E",
     BothWays, "the 0x30 block as ASCII punctuation"},
    {"4A 4B 4C 4D 4E 4F 50 51 52 53", "30 31 32 33 34 35 36 37 38 39", BothWays, "digits"},
    // Escapes: one byte where the unit fits, "?" otherwise.
    {"FF 30 30 45 39", "E9", WriteOnly, "é as its byte"},
    {"FF 30 44 31 35", "3F", WriteOnly, "a Malayalam letter has no byte"},
    {"FF 30 30 30 30", "3F", WriteOnly, "an escape of 0"},
    {"FF 30 30 34 31", "41", BothWays, "capital A: escaped, never folded"},
    {"FF 30 30 34 42 FF 30 30 34 31", "4B 41", ReadOnly, "KA is two escapes, not ka"},
    {"FF 30 30 37 38", "78", BothWays, "x: ASCII the scheme does not spell"},
    {"FF 30 30 37 46", "7F", ReadOnly, "DEL is ASCII too"},
    {"", "E9 80 FF", ReadOnly, "bytes from 0x80 up without a pair are dropped"},
    {"7A 64", "6B E9 61", ReadOnly, "a dropped byte between letters"},
    // Control characters.
    {"09 0A 0D 0A", "09 0A 0D 0A", BothWays, "tab and line breaks"},
};

TEST(Iso15919Ansi, Cases) {
  for (const Case& c : kCases) {
    const std::string tvr = Bytes(c.tvrcode);
    const std::string encoded = Bytes(c.encoded);
    if (c.dir != ReadOnly) {
      EXPECT_EQ(Hex(Write(tvr)), Hex(encoded)) << c.note;
    }
    if (c.dir != WriteOnly) {
      EXPECT_EQ(Hex(Read(encoded)), Hex(tvr)) << c.note;
    }
  }
}

// Every code the table writes reads back as itself, or as the code that
// shares its bytes, or (no bytes) as nothing.
TEST(Iso15919Ansi, EveryCodeReadsBack) {
  const std::map<std::string, std::string> readsAs = {
      {"\xDD", "\x96"}, {"\x95\xAA", "\xDC"}, {"\x43", "\x96\xA0"},
      {"\xAF", ""},     {"\xC8", ""},         {"\xC9", ""},         {"\xCA", ""},
  };
  std::set<std::string> seen;
  for (const SConversionByte2Byte& r : IsoAnsi().RomanizationTable().ForwardRecords()) {
    const std::string code(r.key, static_cast<size_t>(r.keyLength));
    if (!seen.insert(code).second) continue;
    const auto alias = readsAs.find(code);
    const std::string expected = alias == readsAs.end() ? code : alias->second;
    EXPECT_EQ(Hex(Read(Write(code))), Hex(expected)) << "code " << Hex(code);
  }
  EXPECT_EQ(seen.size(), 131u);  // distinct codes with a pair
}

// No byte is lost silently below 0x80, and none is escaped from 0x80 up.
TEST(Iso15919Ansi, EveryByteReadsAsPairEscapeOrNothing) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    const std::string in(1, static_cast<char>(b));
    const std::string out = Read(in);
    char matched[64];
    const bool paired = IsoAnsi().RomanizationTable().LookupReverse(in.c_str(), matched) == 1;
    if (paired) {
      EXPECT_FALSE(out.empty()) << Hex(in);
      EXPECT_NE(static_cast<unsigned char>(out[0]), 0xFF) << Hex(in);
    } else if (b < 0x80) {
      char escape[6] = {};
      std::snprintf(escape, sizeof escape, "\xFF%04X", static_cast<unsigned>(b));
      EXPECT_EQ(Hex(out), Hex(std::string(escape))) << Hex(in);
    } else {
      EXPECT_EQ(out, "") << Hex(in);
    }
  }
}

TEST(Iso15919Ansi, TableAndOrder) {
  const CByte2ByteMap& table = IsoAnsi().RomanizationTable();
  // Every pair reaches the map (the rupee sign's is written only).  Bytes
  // that two codes share read by order; they are listed below, and no
  // other bytes may be shared.
  const tvr_test::Tables<tvr::BytePair> tables = {iso15919_ansi::kHalfU, iso15919_ansi::kRomanization,
                                                  tvr::kDigitsByCode};
  EXPECT_EQ(table.ForwardRecords().size(), tvr_test::ForwardPairs(tables));
  EXPECT_EQ(table.ReverseRecords().size(), tvr_test::ReversePairs(tables));
  // Every code the Unicode converter reads has bytes.
  EXPECT_EQ(tvr_test::CodesWithoutRow([&table](const char* k) { return table.FindForward(k); }),
            std::vector<std::string>());
  const struct {
    const char* tvr;
    const char* written;
  } kWritten[] = {{"A1", "68"}, {"66", "69"}, {"68 5E", "CE"}, {"43", "72 73"}};
  for (const auto& w : kWritten) {
    char value[64];
    const std::string key = Bytes(w.tvr);
    EXPECT_EQ(table.LookupForward(key.c_str(), value), static_cast<int32_t>(key.size())) << w.tvr;
    EXPECT_EQ(Hex(std::string(value)), Hex(Bytes(w.written))) << w.tvr;
  }
  const struct {
    const char* bytes;
    const char* tvr;
  } kRead[] = {{"72", "96"}, {"C1", "DC"}, {"D2", "A1"}, {"68", "A1"}, {"3A 68", "A1"}, {"B5 B0", "42"}};
  for (const auto& r : kRead) {
    char value[64];
    const std::string bytes = Bytes(r.bytes);
    EXPECT_EQ(table.LookupReverse(bytes.c_str(), value), static_cast<int32_t>(bytes.size())) << r.bytes;
    EXPECT_EQ(Hex(std::string(value)), Hex(Bytes(r.tvr))) << r.bytes;
  }
  // Every byte sequence that two codes share is one of those.
  std::set<std::string> listed;
  for (const auto& r : kRead) listed.insert(r.bytes);
  for (const std::string& bytes : tvr_test::RepeatedReverseKeys(table)) EXPECT_EQ(listed.count(bytes), 1u) << bytes;
  char value[64];
  EXPECT_EQ(table.LookupReverse("rs", value), 1);  // r alone: no pair reads "rs"
}

TEST(Iso15919Ansi, EmptyUntilFilled) {
  CTvrCode_iso15919Ansi unfilled;
  EXPECT_TRUE(unfilled.RomanizationTable().ForwardRecords().empty());
  unfilled.Fill();
  unfilled.Fill();
  EXPECT_EQ(unfilled.RomanizationTable().ForwardRecords().size(),
            IsoAnsi().RomanizationTable().ForwardRecords().size());
}

// 40 control characters are copied in two steps, 31 and 9.
TEST(Iso15919Ansi, ControlRunOfForty) {
  const std::string controls(40, '\x0D');
  for (int32_t capacity : {32, 40, 41}) {
    const size_t expected = capacity == 41 ? 40 : 31;
    GuardedBuffer<char> w(capacity);
    EXPECT_EQ(IsoAnsi().FromTvrCode(controls.c_str(), -1, w.data(), capacity), static_cast<int32_t>(expected));
    EXPECT_TRUE(w.Check());
    EXPECT_EQ(w.Text(), controls.substr(0, expected)) << capacity;
    GuardedBuffer<char> r(capacity);
    EXPECT_EQ(IsoAnsi().ToTvrCode(controls.c_str(), -1, r.data(), capacity), static_cast<int32_t>(expected));
    EXPECT_TRUE(r.Check());
    EXPECT_EQ(r.Text(), controls.substr(0, expected)) << capacity;
  }
}

TEST(Iso15919Ansi, CapacityCuts) {
  const std::string tvr = Bytes("7A A1 64");  // pieces 6B 3A 68 and 61
  const struct {
    int32_t capacity;
    const char* bytes;
    int32_t consumed;
  } kWriteCuts[] = {{0, "", 0}, {3, "", 0}, {4, "6B 3A 68", 2}, {5, "6B 3A 68 61", 3}};
  for (const auto& c : kWriteCuts) {
    GuardedBuffer<char> out(c.capacity);
    EXPECT_EQ(IsoAnsi().FromTvrCode(tvr.c_str(), -1, out.data(), c.capacity), c.consumed) << c.capacity;
    EXPECT_TRUE(out.Check());
    EXPECT_EQ(Hex(out.Text()), Hex(Bytes(c.bytes))) << c.capacity;
  }
  const std::string encoded = Bytes("61 41");  // a, then the escape of A
  const struct {
    int32_t capacity;
    const char* tvr;
    int32_t consumed;
  } kReadCuts[] = {{1, "", 0}, {2, "64", 1}, {6, "64", 1}, {7, "64 FF 30 30 34 31", 2}};
  for (const auto& c : kReadCuts) {
    GuardedBuffer<char> out(c.capacity);
    EXPECT_EQ(IsoAnsi().ToTvrCode(encoded.c_str(), -1, out.data(), c.capacity), c.consumed) << c.capacity;
    EXPECT_TRUE(out.Check());
    EXPECT_EQ(Hex(out.Text()), Hex(Bytes(c.tvr))) << c.capacity;
  }
}

// Both directions' runs of table steps (translit/byte_step_runs.h): on every
// code x every code after it, a step taken where the table takes it (but
// before the terminator), with the table's piece; and whole texts of every
// code, at every capacity, as the general steps one at a time.
TEST(Iso15919Ansi, RunsTakeTheTableSteps) {
  const CTvrCode_iso15919Ansi& c = IsoAnsi();
  for (const bool read : {true, false}) {
    const CodeStepTable<char>& table = read ? c.ReadTable() : c.WriteTable();
    const translit::ByteStepRuns<char>& runs = read ? c.ReadRuns() : c.WriteRuns();
    for (unsigned b0 = 1; b0 < 256; ++b0)
      for (unsigned b1 = 0; b1 < 256; ++b1) {
        const char text[kMaxMapString + 1] = {static_cast<char>(b0), static_cast<char>(b1)};
        Piece<char> piece;
        const bool taken = table.Take(text, piece) == 1 && b1 != 0;
        char out[2 * translit::ByteStepRuns<char>::kUnits] = {};
        char* o = out;
        ASSERT_EQ(runs.TakeSteps(text, 1, o), taken ? 1 : 0) << read << " " << Hex(std::string(text, 2));
        if (!taken) continue;
        ASSERT_EQ(std::string(out, static_cast<size_t>(o - out)), std::string(piece.units, static_cast<size_t>(piece.length)));
      }
    uint32_t seed = read ? 11u : 13u;
    for (int t = 0; t < 20; ++t) {
      std::string in;
      while (in.size() < 150) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 8) % 8;
        in.push_back(static_cast<char>(r == 0 ? 1 + (seed >> 16) % 255 : "akhtiuAm :\x95\x7A\x64\xA1\x66\n"[(seed >> 16) % 17]));
      }
      const int32_t whole = 8 * static_cast<int32_t>(in.size()) + 8;
      for (int32_t capacity = 0; capacity <= whole; capacity += capacity < 60 || capacity > whole - 60 ? 1 : 5) {
        GuardedBuffer<char> got(capacity), want(capacity);
        const int32_t a = read ? c.ToTvrCode(in.c_str(), -1, got.data(), capacity)
                               : c.FromTvrCode(in.c_str(), -1, got.data(), capacity);
        const int32_t b = RunSteps(in.c_str(), -1, want.data(), capacity, [&](const char* at, Piece<char>& piece) {
          return read ? c.GeneralReadStep(at, piece) : c.GeneralWriteStep(at, piece);
        });
        ASSERT_TRUE(got.Check());
        ASSERT_EQ(a, b) << read << " " << Hex(in) << " at " << capacity;
        ASSERT_EQ(Hex(got.Text()), Hex(want.Text())) << read << " at " << capacity;
      }
    }
  }
}

}  // namespace
}  // namespace tvr
