// What the converters' mends make of real spellings in every output, through
// TvrConvert, beside what the classic rules gave before them: the
// samvruthokaram as Unicode spells it (u sign + virama), the letters
// Unicode added later, Western digits and Latin letters in Braille, and ra
// and ṟa through ANSI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"
#include "tvr_koriva.h"

namespace {

using tvr_test::Bytes;
using tvr_test::Hex;

struct MendCase {
  const char* utf8;     // the text, UTF-8
  const char* to;       // a byte format
  const char* now;      // hex
  const char* classic;  // hex: what the classic rules gave
  bool back;            // read back, the text comes back whole
};

const MendCase kCases[] = {
    // ഇടത്തു്: the virama travelled as an escape.
    {"\xE0\xB4\x87\xE0\xB4\x9F\xE0\xB4\xA4\xE0\xB5\x8D\xE0\xB4\xA4\xE0\xB5\x81\xE0\xB5\x8D", "ISO15919_UTF_8",
     "69 E1 B9 AD 61 74 74 C5 AD", "69 E1 B9 AD 61 74 74 75 E0 B5 8D", true},  // iṭattŭ, not "iṭattu" + U+0D4D
    {"\xE0\xB4\x87\xE0\xB4\x9F\xE0\xB4\xA4\xE0\xB5\x8D\xE0\xB4\xA4\xE0\xB5\x81\xE0\xB5\x8D", "ISO15919_ANSI",
     "69 BF 61 74 74 CE", "69 BF 61 74 74 75 3F", true},
    {"\xE0\xB4\x87\xE0\xB4\x9F\xE0\xB4\xA4\xE0\xB5\x8D\xE0\xB4\xA4\xE0\xB5\x81\xE0\xB5\x8D", "ANSI",
     "43 55 C0 A1 A7", "43 55 C0 A1 3F", true},  // the virama glyph after the u sign, not "?"
    {"\xE0\xB4\x87\xE0\xB4\x9F\xE0\xB4\xA4\xE0\xB5\x8D\xE0\xB4\xA4\xE0\xB5\x81\xE0\xB5\x8D", "MALTRANS",
     "69 54 61 74 74 75 5E", "69 54 61 74 74 75 23 30 44 34 44 3B", true},  // iTattu^, not iTattu#0D4D;
    {"\xE0\xB4\x87\xE0\xB4\x9F\xE0\xB4\xA4\xE0\xB5\x8D\xE0\xB4\xA4\xE0\xB5\x81\xE0\xB5\x8D", "UTF-8",
     "E0 B4 87 E0 B4 9F E0 B4 A4 E0 B5 8D E0 B4 A4 E0 B5 81 E0 B5 8D",
     "E0 B4 87 E0 B4 9F E0 B4 A4 E0 B5 8D E0 B4 A4 E0 B5 81 E0 B5 8D", true},  // unchanged, now as the half-u
    // The dot reph and the chillu of ka: the chillu glyph of ra, and ka + virama, not "?".
    {"\xE0\xB5\x8E\xE0\xB4\x95", "ANSI", "AA 4B", "3F 4B", false},
    {"\xE0\xB5\xBF", "ANSI", "4B A7", "3F", false},
    // Braille: "ഫയൽ 10" lost its number, "PDF" its letters.
    {"\xE0\xB4\xAB\xE0\xB4\xAF\xE0\xB5\xBD 10", "BRAILLE", "36 59 40 4C 20 23 41 4A", "36 59 40 4C 20", false},
    {"PDF", "BRAILLE", "2C 50 2C 44 2C 46", "", false},
    // ANSI: ത്ര്യ and ടെക്സ്റ്റ്, drawn and read back whole.
    {"\xE0\xB4\xA4\xE0\xB5\x8D\xE0\xB4\xB0\xE0\xB5\x8D\xE0\xB4\xAF", "ANSI", "F6 5A F5", "F6 5A F5", true},
    {"\xE0\xB4\x9F\xE0\xB5\x86\xE0\xB4\x95\xE0\xB5\x8D\xE0\xB4\xB8\xE0\xB5\x8D\xE0\xB4\xB1\xE0\xB5\x8D\xE0\xB4\xB1"
     "\xE0\xB5\x8D",
     "ANSI", "A4 55 4B FE F7 F7 A7", "A4 55 F6 F6 4B FE A7", true},
};

std::string Convert(const std::string& in, const char* from, const char* to) {
  std::vector<char> out(static_cast<std::size_t>(TvrConvert(in.c_str(), from, nullptr, to, 0)));
  TvrConvert(in.c_str(), from, out.data(), to, static_cast<int32_t>(out.size()));
  return out.data();
}

TEST(Mends, ThroughEveryOutput) {
  for (const MendCase& c : kCases) {
    SCOPED_TRACE(std::string(c.utf8) + " -> " + c.to);
    const std::string out = Convert(c.utf8, "UTF-8", c.to);
    EXPECT_EQ(Hex(out), c.now);
    if (c.back) {
      EXPECT_EQ(Hex(Convert(out, c.to, "UTF-8")), Hex(std::string(c.utf8)));
    }
  }
}

}  // namespace
