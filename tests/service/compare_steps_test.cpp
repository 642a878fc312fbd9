// The comparison of the formats compared a few steps at a time (UNICODE,
// UTF-8, MALTRANS, TVRCODE: service/compare.cpp), and the sort keys, against
// the whole-text path: each operand converted whole into its collation form
// (as TvrConvert writes COLLCODE), the forms compared by
// CompareCollationForms.  On every neighbouring pair of the word list in
// each format, and on random texts with escapes, control characters,
// joiners, ill-formed UTF-8 and runs longer than the cursor's windows, as
// pairs that share a prefix.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/step_loop.h"
#include "koriva.h"
#include "platform/ascii.h"
#include "platform/utf8.h"
#include "service/compare.h"
#include "service/pipeline.h"
#include "test_util.h"
#include "tvr_koriva.h"

namespace tvr {
namespace {

// A text in one of the formats, as the bytes or the units it is.
struct Text {
  Format format;
  std::string bytes;
  std::u16string units;
  const void* data() const { return IsUtf16Format(format) ? static_cast<const void*>(units.c_str()) : bytes.c_str(); }
};

// The comparison reads with the default options, whatever the property
// store holds.
const ConversionOptions kDefaults;

// The whole-text collation form.
std::u16string WholeForm(const Text& t) {
  const int32_t n = MeasureText(t.data(), t.format);
  std::u16string form(static_cast<std::size_t>(RequiredBufferSize(n)), u'\0');
  ConvertText(t.data(), t.format, &form[0], Format::CollCode, static_cast<int32_t>(form.size()), nullptr, &kDefaults);
  form.resize(static_cast<std::size_t>(TextLength(form.c_str())));
  return form;
}

std::string KeyOf(const std::u16string& form) {
  std::string key;
  for (char16_t u : form) key += static_cast<char>(u & 0xFF), key += static_cast<char>(u >> 8);
  return key;
}

const char* Name(Format f) { return FormatName(f); }

// Both comparisons and both sort keys agree with the whole-text path;
// false (after a failure naming the texts) when they do not.
bool Agrees(const Text& a, const Text& b, int& failures) {
  const std::u16string fa = WholeForm(a), fb = WholeForm(b);
  const int expected = CompareCollationForms(fa.c_str(), fb.c_str());
  const int locked = TvrCompare(a.data(), Name(a.format), b.data(), Name(b.format));
  const int reentrant = koriva_compare(a.data(), Name(a.format), b.data(), Name(b.format));
  std::string key(KeyOf(fa).size() + 8, '\x55');
  const std::size_t n = koriva_sort_key(a.data(), Name(a.format), reinterpret_cast<unsigned char*>(&key[0]), key.size());
  const bool keyOk = n == KeyOf(fa).size() && key.compare(0, n, KeyOf(fa)) == 0 && key[n] == '\x55';
  if (locked == expected && reentrant == expected && keyOk) return true;
  if (++failures <= 10)
    ADD_FAILURE() << Name(a.format) << " " << tvr_test::Hex(a.bytes) << tvr_test::Hex(a.units) << " vs "
                  << Name(b.format) << " " << tvr_test::Hex(b.bytes) << tvr_test::Hex(b.units) << ": expected "
                  << expected << ", TvrCompare " << locked << ", koriva_compare " << reentrant << ", key "
                  << (keyOk ? "ok" : "differs");
  return false;
}

// `t` converted whole into format `to`.
Text As(const Text& t, Format to) {
  const int32_t n = MeasureText(t.data(), t.format);
  Text out{to, "", u""};
  const std::size_t size = static_cast<std::size_t>(RequiredBufferSize(n));
  if (IsUtf16Format(to)) {
    out.units.assign(size, u'\0');
    ConvertText(t.data(), t.format, &out.units[0], to, static_cast<int32_t>(size), nullptr, &kDefaults);
    out.units.resize(static_cast<std::size_t>(TextLength(out.units.c_str())));
  } else {
    out.bytes.assign(size, '\0');
    ConvertText(t.data(), t.format, &out.bytes[0], to, static_cast<int32_t>(size), nullptr, &kDefaults);
    out.bytes.resize(std::strlen(out.bytes.c_str()));
  }
  return out;
}

Text Utf8(const std::string& s) { return {Format::Utf8, s, u""}; }

// The formats compared step by step, and one that is read whole, as
// operands of each other.
const Format kFormats[] = {Format::Utf8, Format::Unicode, Format::MalTrans, Format::TvrCode, Format::Ansi};

TEST(CompareSteps, NeighbouringWordsInEveryFormat) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  ASSERT_FALSE(words.empty());
  int failures = 0;
  std::vector<Text> previous;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::vector<Text> forms;
    for (Format f : kFormats) forms.push_back(f == Format::Utf8 ? Utf8(words[i]) : As(Utf8(words[i]), f));
    if (!previous.empty()) {
      // Each format against itself (UNICODE and UTF-8 both ways, as they
      // skip the prefix both share); across formats on a sample.
      for (std::size_t k = 0; k < forms.size(); ++k) {
        Agrees(previous[k], forms[k], failures);
        if (k < 2) Agrees(forms[k], previous[k], failures);
      }
      if (i % 41 == 0)
        for (std::size_t k = 0; k < forms.size(); ++k)
          for (std::size_t m = 0; m < forms.size(); ++m)
            if (k != m) Agrees(previous[k], forms[m], failures);
    }
    previous = std::move(forms);
  }
  EXPECT_EQ(failures, 0);
}

// Random UTF-16 text: Malayalam letters, signs and viramas, joiners, ASCII
// (with MALTRANS's '#' escapes and TvrCode escape digits), control
// characters, units outside Malayalam, and long runs.
std::u16string RandomUnits(std::mt19937& rng, std::size_t length) {
  static const char16_t kUnits[] = {0x0D15, 0x0D16, 0x0D1F, 0x0D23, 0x0D28, 0x0D30, 0x0D31, 0x0D32, 0x0D33, 0x0D2F,
                                    0x0D3E, 0x0D3F, 0x0D41, 0x0D46, 0x0D47, 0x0D4A, 0x0D4D, 0x0D57, 0x0D02, 0x0D03,
                                    0x0D05, 0x0D06, 0x0D0E, 0x0D7A, 0x0D7B, 0x0D7C, 0x0D67, 0x0D44, 0x0D62, 0x200C,
                                    0x200D, u' ', u'k', u'#', u'3', u'A', u';', 0x01, 0x09, 0x0A, 0x1F, 0x00E9,
                                    0x0915, 0x0141, 0xFFFD, 0xD800};
  std::u16string s;
  for (std::size_t i = 0; i < length; ++i) s += kUnits[rng() % (sizeof kUnits / sizeof kUnits[0])];
  return s;
}

// Random bytes for UTF-8: well-formed Malayalam with ill-formed pieces
// among it (lone continuations, overlong and surrogate forms, sequences
// cut short, bytes that never occur).
std::string RandomUtf8(std::mt19937& rng, std::size_t length) {
  static const char* const kPieces[] = {"\xE0\xB4\x95", "\xE0\xB4\xBE", "\xE0\xB5\x8D", "\xE2\x80\x8D", "k", " ",
                                        "\x80",         "\xC0\xAF",     "\xE0\x80\x80", "\xED\xA0\x80", "\xE0\xB4",
                                        "\xF0\x90\x80", "\xFF",         "\xC3\xA9",     "\xF0\x9F\x98\x80", "\x01"};
  std::string s;
  while (s.size() < length) s += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
  return s;
}

// Random TvrCode: any nonzero byte, escapes whole and cut short.
std::string RandomTvrCode(std::mt19937& rng, std::size_t length) {
  std::string s;
  while (s.size() < length) {
    if (rng() % 8 == 0) {
      s += "\xFF" + std::string(1, "0D1F"[rng() % 4]) + "D15";
    } else {
      s += static_cast<char>(1 + rng() % 255);
    }
  }
  return s;
}

TEST(CompareSteps, RandomTextsSharingPrefixes) {
  std::mt19937 rng(20261224);
  int failures = 0;
  for (int round = 0; round < 3000 && failures == 0; ++round) {
    // Short texts mostly, some longer than every window of the cursor.
    const std::size_t length = round % 10 == 0 ? 200 + rng() % 700 : 1 + rng() % 24;
    const std::size_t cut = rng() % (length + 1);
    const std::u16string u = RandomUnits(rng, length);
    const std::u16string v = u.substr(0, cut) + RandomUnits(rng, rng() % 6);
    const Text a{Format::Unicode, "", u}, b{Format::Unicode, "", v};
    Agrees(a, b, failures);
    Agrees(b, a, failures);
    Agrees(a, a, failures);
    for (Format f : {Format::Utf8, Format::MalTrans, Format::TvrCode}) {
      Agrees(As(a, f), As(b, f), failures);
      Agrees(As(a, f), b, failures);
    }
    const std::string x = RandomUtf8(rng, length), y = x.substr(0, cut) + RandomUtf8(rng, rng() % 6);
    Agrees(Utf8(x), Utf8(y), failures);
    Agrees(Utf8(y), Utf8(x), failures);
    Agrees(Utf8(x), As(Utf8(y), Format::Unicode), failures);
    const std::string t = RandomTvrCode(rng, length), w = t.substr(0, cut) + RandomTvrCode(rng, rng() % 6);
    Agrees({Format::TvrCode, t, u""}, {Format::TvrCode, w, u""}, failures);
    Agrees({Format::TvrCode, w, u""}, Utf8(x), failures);
    // MALTRANS bytes straight from the random units' ASCII and escapes.
    std::string m;
    for (char16_t c : u) m += c < 0x80 && c != 0 ? static_cast<char>(c) : '#';
    Agrees({Format::MalTrans, m, u""}, {Format::MalTrans, m.substr(0, cut) + "#0D15;", u""}, failures);
  }
  EXPECT_EQ(failures, 0);
}

// Operands of two formats in turn, as a list compared with the same list
// in another format: each word's first operand against the next word's
// second, so that each operand comes after the one before it of its format
// and not after the other operand.  Both comparisons against the whole
// forms, over the word list.
TEST(CompareSteps, NeighboursOfTwoFormatsInTurn) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  ASSERT_FALSE(words.empty());
  const std::pair<Format, Format> kPairs[] = {
      {Format::MalTrans, Format::Unicode}, {Format::Utf8, Format::MalTrans}, {Format::Unicode, Format::Utf8}};
  int failures = 0;
  for (const auto& pair : kPairs) {
    Text previous{pair.first, "", u""};
    std::u16string previousForm;
    for (std::size_t i = 0; i < words.size() && failures < 10; ++i) {
      const Text a = pair.first == Format::Utf8 ? Utf8(words[i]) : As(Utf8(words[i]), pair.first);
      const Text b = pair.second == Format::Utf8 ? Utf8(words[i]) : As(Utf8(words[i]), pair.second);
      const std::u16string form = WholeForm(b);
      if (i > 0) {
        const int expected = CompareCollationForms(previousForm.c_str(), form.c_str());
        const int locked = TvrCompare(previous.data(), Name(previous.format), b.data(), Name(b.format));
        const int reentrant = koriva_compare(previous.data(), Name(previous.format), b.data(), Name(b.format));
        if (locked != expected || reentrant != expected) {
          ++failures;
          ADD_FAILURE() << Name(previous.format) << " " << tvr_test::Hex(previous.bytes)
                        << tvr_test::Hex(previous.units) << " vs " << Name(b.format) << " " << tvr_test::Hex(b.bytes)
                        << tvr_test::Hex(b.units) << ": expected " << expected << ", TvrCompare " << locked
                        << ", koriva_compare " << reentrant;
        }
      }
      previous = a;
      previousForm = WholeForm(a);
    }
  }
  EXPECT_EQ(failures, 0);
}

// Random MALTRANS: the scheme's letters and signs, '#' as an accent mark
// and in escapes (whole, cut short, with lower case digits), digits,
// controls and bytes from 0x80 up, as pairs that share a prefix cut at
// every place, compared one after another.
TEST(CompareSteps, RandomMalTransSharingPrefixes) {
  static const char* const kPieces[] = {"k", "a", "A", "i", "u", "R", "r", "~", "^", "#", "#0D15;", "#0d4d;", "#0D1",
                                        "n", "N", "m", "t", "T", "L", "_", "e", "E", "o", "3", ";", " ", "\x01",
                                        "\t", "\xC3\xA9", "h", "s", "y", "l", "z", "x", "\x7F", "."};
  std::mt19937 rng(15919);
  int failures = 0;
  for (int round = 0; round < 1500 && failures == 0; ++round) {
    std::string m;
    const std::size_t length = 1 + rng() % 30;
    while (m.size() < length) m += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    for (std::size_t cut = 0; cut <= m.size(); cut += 1 + rng() % 3) {
      std::string other = m.substr(0, cut);
      for (int k = rng() % 4; k > 0; --k) other += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
      Agrees({Format::MalTrans, m, u""}, {Format::MalTrans, other, u""}, failures);
      Agrees({Format::MalTrans, other, u""}, {Format::MalTrans, m, u""}, failures);
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every way a text can end that the comparison's last steps look up: each
// unit of ASCII, the Malayalam block and the general punctuation, and each
// consonant followed by a Malayalam unit, after a few beginnings, each text
// against the next one (they share the beginning) and against the same
// ending after another beginning, in UNICODE and UTF-8.
TEST(CompareSteps, EveryLastStep) {
  std::vector<std::u16string> endings;
  for (char16_t base : {0x0000, 0x0D00, 0x2000})
    for (char16_t u = 1; u < 0x80; ++u) endings.push_back(std::u16string(1, static_cast<char16_t>(base + u)));
  for (char16_t c = 0x0D15; c <= 0x0D39; ++c)
    for (char16_t v = 0x0D00; v < 0x0D80; ++v) endings.push_back({c, v});
  const std::u16string beginnings[] = {u"", u"\x0D15", u"\x0D15\x0D4D\x0D15", u"a\x0D2E\x0D32"};
  int failures = 0;
  for (const std::u16string& begin : beginnings) {
    for (std::size_t i = 0; i + 1 < endings.size() && failures == 0; ++i) {
      const Text a{Format::Unicode, "", begin + endings[i]}, b{Format::Unicode, "", begin + endings[i + 1]};
      const Text c{Format::Unicode, "", u"\x0D15\x0D3F" + endings[i]};
      Agrees(a, b, failures);
      Agrees(b, a, failures);
      Agrees(a, c, failures);
      Agrees(As(a, Format::Utf8), As(b, Format::Utf8), failures);
      Agrees(As(a, Format::Utf8), b, failures);
    }
  }
  EXPECT_EQ(failures, 0);
}

// Texts about as long as the short ones compared on the stack, on either
// side of that length: pairs sharing a prefix, in UNICODE, UTF-8 and
// MALTRANS, and sort keys.
TEST(CompareSteps, TextsAroundTheShortLength) {
  std::mt19937 rng(64);
  int failures = 0;
  for (int round = 0; round < 600 && failures == 0; ++round) {
    const std::size_t length = 56 + rng() % 20;
    const std::u16string u = RandomUnits(rng, length);
    const std::size_t cut = length - rng() % 12;
    const Text a{Format::Unicode, "", u}, b{Format::Unicode, "", u.substr(0, cut) + RandomUnits(rng, rng() % 12)};
    Agrees(a, b, failures);
    Agrees(b, a, failures);
    for (Format f : {Format::Utf8, Format::MalTrans}) Agrees(As(a, f), As(b, f), failures);
    const std::string x = RandomUtf8(rng, 170 + rng() % 40);
    const std::string y = x.substr(0, x.size() - rng() % 20) + RandomUtf8(rng, rng() % 20);
    Agrees(Utf8(x), Utf8(y), failures);
    Agrees(Utf8(y), Utf8(x), failures);
  }
  EXPECT_EQ(failures, 0);
}

// A text changed in place between comparisons, and texts that come back as
// either operand or in another format, compare by what they hold now.
TEST(CompareSteps, TextsChangedInPlaceAndOperandsInTurn) {
  std::mt19937 rng(7);
  int failures = 0;
  std::u16string buffer = u"\x0D15\x0D3E\x0D32\x0D02";
  Text previous{Format::Unicode, "", buffer};
  for (int round = 0; round < 2000 && failures == 0; ++round) {
    // The same storage each time, one unit changed or the text cut.
    if (rng() % 4 == 0 && buffer.size() > 1)
      buffer.pop_back();
    else
      buffer[rng() % buffer.size()] = RandomUnits(rng, 1)[0];
    if (buffer.size() < 40 && rng() % 3 == 0) buffer += RandomUnits(rng, 1);
    const Text now{Format::Unicode, "", buffer};
    // Through the changed storage itself, against the copy from before.
    const int expected = CompareCollationForms(WholeForm(previous).c_str(), WholeForm(now).c_str());
    EXPECT_EQ(expected, koriva_compare(previous.data(), "UNICODE", buffer.c_str(), "UNICODE")) << round;
    EXPECT_EQ(-expected, TvrCompare(buffer.c_str(), "UNICODE", previous.data(), "UNICODE")) << round;
    Agrees(previous, now, failures);
    Agrees(now, previous, failures);
    Agrees(As(now, Format::Utf8), now, failures);
    Agrees(now, As(previous, Format::Utf8), failures);
    previous = now;
  }
  EXPECT_EQ(failures, 0);
}

// Format names are found as a case-blind comparison with every name finds
// them: each name in either case, cut short, lengthened, with a letter
// changed, and every string of one or two bytes.
TEST(CompareSteps, FormatNamesFoundWhateverTheirCase) {
  auto expected = [](const std::string& name) {
    for (int i = 0; i < kFormatCount; ++i)
      if (platform::AsciiEqualsIgnoreCase(name.c_str(), kFormatDescriptors[i].name)) return static_cast<Format>(i);
    return Format::Unknown;
  };
  std::vector<std::string> names;
  for (int i = 0; i < kFormatCount; ++i) {
    const std::string name = kFormatDescriptors[i].name;
    std::string lower = name, mixed = name;
    for (std::size_t k = 0; k < name.size(); ++k) {
      lower[k] = platform::AsciiLower(name[k]);
      if (k % 2 == 1) mixed[k] = lower[k];
      std::string changed = name;
      changed[k] = static_cast<char>(changed[k] ^ 0x01);
      names.push_back(changed);
    }
    for (const std::string& n : {name, lower, mixed}) {
      names.push_back(n);
      names.push_back(n + "X");
      names.push_back(n + "-");
      names.push_back(n.substr(0, n.size() - 1));
      names.push_back(n.substr(1));
    }
  }
  for (int a = 1; a < 256; ++a) {
    names.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 1; b < 256; b += 7) names.push_back(std::string{static_cast<char>(a), static_cast<char>(b)});
  }
  names.push_back("");
  for (const std::string& n : names) EXPECT_EQ(FindFormat(n.c_str()), expected(n)) << tvr_test::Hex(n);
  EXPECT_EQ(FindFormat(nullptr), Format::Unknown);
}

// Sort keys made one after another, as a sort makes them for its lines,
// each text after one it shares a beginning with: words of the list in
// order in three formats, with texts of another format between them now
// and then.
TEST(CompareSteps, KeysOneAfterAnother) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  ASSERT_FALSE(words.empty());
  int failures = 0;
  for (Format f : {Format::Utf8, Format::Unicode, Format::MalTrans}) {
    for (std::size_t i = 0; i < words.size() && i < 30000 && failures < 10; ++i) {
      const Text t = f == Format::Utf8 ? Utf8(words[i]) : As(Utf8(words[i]), f);
      const std::string expected = KeyOf(WholeForm(t));
      std::string key(expected.size() + 4, '\x55');
      const std::size_t n = koriva_sort_key(t.data(), Name(f), reinterpret_cast<unsigned char*>(&key[0]), key.size());
      if (n != expected.size() || key.compare(0, n, expected) != 0) {
        ++failures;
        ADD_FAILURE() << Name(f) << " " << tvr_test::Hex(t.bytes) << tvr_test::Hex(t.units);
      }
      if (i % 97 == 0) {
        const Text other = As(Utf8(words[i]), f == Format::Unicode ? Format::Utf8 : Format::Unicode);
        unsigned char scratch[4096];
        koriva_sort_key(other.data(), Name(other.format), scratch, sizeof scratch);
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// A key that does not fit is not written, whatever its length.
TEST(CompareSteps, KeysThatDoNotFitAreNotWritten) {
  for (std::size_t units : {1, 7, 300, 2000}) {
    const std::u16string text(units, u'\x0D15');
    const std::size_t n = koriva_sort_key(text.c_str(), "UNICODE", nullptr, 0);
    ASSERT_GT(n, 0u);
    std::string key(n - 1, '\x55');
    EXPECT_EQ(n, koriva_sort_key(text.c_str(), "UNICODE", reinterpret_cast<unsigned char*>(&key[0]), key.size()));
    EXPECT_EQ(key, std::string(n - 1, '\x55')) << units;
    key.assign(n, '\x55');
    EXPECT_EQ(n, koriva_sort_key(text.c_str(), "UNICODE", reinterpret_cast<unsigned char*>(&key[0]), key.size()));
    EXPECT_EQ(key, KeyOf(WholeForm({Format::Unicode, "", text}))) << units;
  }
}

}  // namespace
}  // namespace tvr
