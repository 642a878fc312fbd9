// The two spelling options, TVR_KEY_CHILLU and TVR_KEY_DIGITS, through both
// ways in: a stream's koriva_set and the property store behind
// TvrSetProperty.  Each case gives the text with the option at its default
// (the classic behaviour) beside the text with it set; streams cut into
// pieces give what the whole conversion gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "koriva.h"
#include "test_util.h"
#include "tools/roundtrip_report_kinds.h"
#include "tvr_koriva.h"

namespace {

using roundtrip::AsBytes;
using roundtrip::Stream;
using tvr_test::Hex;

// Text of a format as the bytes of its units: UTF-16 formats from a
// UTF-16 literal, byte formats from a byte literal.
struct Text {
  std::string bytes;
  Text(const char16_t* s) : bytes(AsBytes(s)) {}
  Text(const char* s) : bytes(s) {}
};

struct OptionCase {
  const char* from;
  const char* to;
  Text in;
  Text classic;  // the option at its default
  Text chosen;   // the option set to the value of the table
};

// The properties back at their defaults, whatever a test set.
class Options : public ::testing::Test {
 protected:
  void TearDown() override {
    TvrSetProperty("TVR_KEY_CHILLU", "SEQUENCE");
    TvrSetProperty("TVR_KEY_DIGITS", "MALAYALAM");
  }

  // UNICODE, COLLCODE and ISO15919 are UTF-16.
  static bool Utf16(const char* f) {
    const std::string n = f;
    return n == "UNICODE" || n == "COLLCODE" || n == "ISO15919";
  }

  // TvrConvert with the property store as it stands.
  static std::string Whole(const OptionCase& c) {
    std::string in = c.in.bytes;
    in.append(Utf16(c.from) ? 2 : 1, '\0');
    std::vector<char> out(4096);
    const int32_t n = TvrConvert(in.data(), c.from, out.data(), c.to, static_cast<int32_t>(out.size() / 2));
    return std::string(out.data(), static_cast<std::size_t>(n) * (Utf16(c.to) ? 2 : 1));
  }

  // `key` at its default and at `value`, both ways in.
  static void Check(const char* key, const char* value, const std::vector<OptionCase>& cases) {
    for (const OptionCase& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + Hex(c.in.bytes));
      Stream classic(c.from, c.to, {});
      Stream chosen(c.from, c.to, {std::string(key) + "=" + value});
      ASSERT_TRUE(classic.Ok() && chosen.Ok());
      EXPECT_EQ(Hex(classic.Convert(c.in.bytes)), Hex(c.classic.bytes)) << "default";
      EXPECT_EQ(Hex(chosen.Convert(c.in.bytes)), Hex(c.chosen.bytes)) << key << "=" << value;
      TvrSetProperty(key, "");
      EXPECT_EQ(Hex(Whole(c)), Hex(c.classic.bytes)) << "TvrConvert, default";
      TvrSetProperty(key, value);
      EXPECT_EQ(Hex(Whole(c)), Hex(c.chosen.bytes)) << "TvrConvert, " << key << "=" << value;
      TvrSetProperty(key, "");
    }
  }
};

TEST_F(Options, ChilluSequenceOrAtomic) {
  Check("TVR_KEY_CHILLU", "atomic",
        {
            // Unicode in and out: the atomic letters are read, and written
            // only when asked for.
            {"UNICODE", "UNICODE", u"\x0D28\x0D7D", u"\x0D28\x0D32\x0D4D\x200D", u"\x0D28\x0D7D"},
            {"UNICODE", "UNICODE", u"\x0D28\x0D32\x0D4D\x200D", u"\x0D28\x0D32\x0D4D\x200D", u"\x0D28\x0D7D"},
            {"UNICODE", "UTF-8", u"\x0D7B", "\xE0\xB4\xA8\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBB"},
            {"MALTRANS", "UNICODE", "avan^", u"\x0D05\x0D35\x0D28\x0D4D\x200D", u"\x0D05\x0D35\x0D7B"},
            {"ANSI", "UTF-8", "\xAA", "\xE0\xB4\xB0\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBC"},
            // Other outputs spell chillus their own way either way.
            {"UNICODE", "MALTRANS", u"\x0D7B", "n^", "n^"},
            {"UNICODE", "ANSI", u"\x0D7B", "\xA9", "\xA9"},
        });
}

TEST_F(Options, DigitsMalayalamOrWestern) {
  Check("TVR_KEY_DIGITS", "WESTERN",
        {
            // Readers: ASCII digits are Malayalam digits, or Western ones.
            {"ANSI", "UNICODE", "10", u"\x0D67\x0D66", u"10"},
            {"MALTRANS", "UNICODE", "10", u"\x0D67\x0D66", u"10"},
            {"ISO15919", "UNICODE", u"10", u"\x0D67\x0D66", u"10"},
            {"ISO15919_UTF_8", "UNICODE", "10", u"\x0D67\x0D66", u"10"},
            {"ISO15919_ANSI", "UNICODE", "10", u"\x0D67\x0D66", u"10"},
            {"TVRKBD", "UNICODE", "10", u"\x0D67\x0D66", u"10"},
            {"INSCRIPT", "UNICODE", "10", u"\x0D67\x0D66", u"10"},
            // Writers: Western digits as ASCII digits (MALTRANS escaped them).
            {"UNICODE", "MALTRANS", u"10", "#0031;#0030;", "10"},
            {"UNICODE", "ANSI", u"10", "10", "10"},
            {"UNICODE", "ISO15919", u"10", u"10", u"10"},
            {"UNICODE", "ISO15919_ANSI", u"10", "10", "10"},
            // Malayalam digits are still written as ASCII digits.
            {"UNICODE", "MALTRANS", u"\x0D67", "1", "1"},
            // Round trips: Western digits come back Western.
            {"ANSI", "ANSI", "\x66\x6A\xAB 10", "\x66\x6A\xAB 10", "\x66\x6A\xAB 10"},
            {"MALTRANS", "MALTRANS", "10", "10", "10"},
            // Formats whose digits are their own are not touched.
            {"UNICODE", "UNICODE", u"1\x0D67", u"1\x0D67", u"1\x0D67"},
            {"TVRCODE", "UNICODE", "\x4B", u"\x0D67", u"\x0D67"},
            {"UNICODE", "TVRCODE", u"1", "\xFF" "0031", "\xFF" "0031"},
        });
}

TEST_F(Options, UnicodeAnsiUnicodeKeepsWesternDigits) {
  const std::u16string file = u"\x0D2B\x0D2F\x0D7D 10";  // ഫയൽ 10
  Stream there("UNICODE", "ANSI", {"TVR_KEY_DIGITS=WESTERN"});
  Stream back("ANSI", "UNICODE", {"TVR_KEY_DIGITS=WESTERN"});
  EXPECT_EQ(Hex(roundtrip::AsText(back.Convert(there.Convert(AsBytes(file))))),
            Hex(std::u16string(u"\x0D2B\x0D2F\x0D32\x0D4D\x200D 10")));
  Stream classicThere("UNICODE", "ANSI", {}), classicBack("ANSI", "UNICODE", {});
  EXPECT_EQ(Hex(roundtrip::AsText(classicBack.Convert(classicThere.Convert(AsBytes(file))))),
            Hex(std::u16string(u"\x0D2B\x0D2F\x0D32\x0D4D\x200D \x0D67\x0D66")));
}

TEST_F(Options, Listed) {
  std::size_t count = 0;
  const koriva_option_info* o = koriva_options(&count);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < count; ++i) found.push_back(std::string(o[i].key) + " " + o[i].values);
  EXPECT_NE(std::find(found.begin(), found.end(), "TVR_KEY_CHILLU SEQUENCE ATOMIC"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "TVR_KEY_DIGITS MALAYALAM WESTERN"), found.end());
  koriva_stream* s = koriva_open("UNICODE", "UNICODE");
  EXPECT_EQ(0, koriva_set(s, "TVR_KEY_CHILLU", "Atomic"));
  EXPECT_EQ(-1, koriva_set(s, "TVR_KEY_CHILLU", "ZWJ"));
  EXPECT_EQ(0, koriva_set(s, "TVR_KEY_DIGITS", "western"));
  EXPECT_EQ(-1, koriva_set(s, "TVR_KEY_DIGITS", "ARABIC"));
  koriva_close(s);
}

// Streams with the options set, cut one unit at a time with one unit of
// room, give what TvrConvert gives for the whole text with the same
// properties: UNICODE into every format, and every format that spells
// digits in ASCII read back.
class OptionStreams : public Options {
 protected:
  // Whole with TvrConvert, then in pieces; both with the two options set.
  static void Agree(const char* from, const char* to, const std::string& text) {
    SCOPED_TRACE(std::string(from) + " -> " + to);
    const std::size_t inUnit = Utf16(from) ? 2 : 1, outUnit = Utf16(to) ? 2 : 1;
    std::string in = text;
    in.append(inUnit, '\0');
    std::vector<char> whole(16384);
    const int32_t n = TvrConvert(in.data(), from, whole.data(), to, 8192);
    koriva_stream* s = koriva_open(from, to);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(0, koriva_set(s, "TVR_KEY_CHILLU", "ATOMIC"));
    ASSERT_EQ(0, koriva_set(s, "TVR_KEY_DIGITS", "WESTERN"));
    const std::size_t units = text.size() / inUnit;
    std::string out;
    char room[2];
    for (std::size_t pos = 0;;) {
      const std::size_t piece = pos < units ? 1 : 0;
      const bool last = pos + piece >= units;
      std::size_t used = 0, made = 0;
      const int r = koriva_convert(s, text.data() + pos * inUnit, piece, last, room, 1, &used, &made);
      ASSERT_GE(r, 0);
      pos += used;
      out.append(room, made * outUnit);
      if (r == KORIVA_OK && last && pos >= units) break;
    }
    koriva_close(s);
    EXPECT_EQ(Hex(out), Hex(std::string(whole.data(), static_cast<std::size_t>(n) * outUnit)));
  }
};

TEST_F(OptionStreams, CutAnyWayAgree) {
  const std::string text =
      AsBytes(u"\x0D2B\x0D2F\x0D7D 10, \x0D07\x0D1F\x0D24\x0D4D\x0D24\x0D41\x0D4D Chapter 12 \x0D7B \x0D67.5");
  TvrSetProperty("TVR_KEY_CHILLU", "ATOMIC");
  TvrSetProperty("TVR_KEY_DIGITS", "WESTERN");
  const char* const kTo[] = {"UNICODE", "UTF-8",    "ANSI",          "MALTRANS", "ISO15919",
                             "ISO15919_UTF_8", "ISO15919_ANSI", "TVRCODE", "COLLCODE", "BRAILLE"};
  for (const char* to : kTo) Agree("UNICODE", to, text);
  const char* const kFrom[] = {"ANSI", "MALTRANS", "ISO15919", "ISO15919_UTF_8", "ISO15919_ANSI"};
  for (const char* from : kFrom) {
    Stream there("UNICODE", from, {"TVR_KEY_DIGITS=WESTERN"});
    const std::string spelled = there.Convert(text);
    Agree(from, "UNICODE", spelled);
    Agree(from, "MALTRANS", spelled);
  }
  Agree("TVRKBD", "UTF-8", "phayal^ 10 #0031; 2.5");
  Agree("INSCRIPT", "UTF-8", "kd 10");
}

}  // namespace
