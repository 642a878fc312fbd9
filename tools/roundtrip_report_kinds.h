// Round trips measured and their changes sorted by kind: the shared part
// of tools/roundtrip_report.cpp and of the tests that hold the figures.
//
// A text goes UNICODE -> F -> UNICODE through two koriva streams, line by
// line.  A changed line is compared word by word (words are what lies
// between spaces); a changed word is explained by kinds: first by the
// rewrites below, each tried at every place it applies and kept where it
// brings the original closer (by edit distance) to what came back, then by
// what is left, piece by piece.  BRAILLE, which cannot be read back, is
// measured by what it drops: the characters that leave no cell.
//
// Header-only, so that a test can include it without a library of its own.
#ifndef TVR_TOOLS_ROUNDTRIP_REPORT_KINDS_H
#define TVR_TOOLS_ROUNDTRIP_REPORT_KINDS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "koriva.h"
#include "platform/utf8.h"

namespace roundtrip {

// The kinds of change.  In the order they are tried; kOther last.
enum Kind {
  kSeparatorDropped,
  kSeparatorAdded,
  kJoinerDropped,
  kJoinerAdded,
  kJoinerSeparatorSwapped,
  kJoinerTurnedSeparator,
  kRaSignMisplaced,
  kYaRaReadAsRaYa,
  kRraReadAsRa,
  kLllaReadAsLa,
  kDigitsTurnedMalayalam,
  kDigitsTurnedWestern,
  kSamvruthokaramEscaped,
  kUJoinerWrittenWithVirama,
  kAtomicChilluRewritten,
  kChilluMadeAtomic,
  kVowelSignRespelled,
  kQuoteCurled,
  kHyphenReadAsJoiner,
  kLatinLowerCased,
  kLatinReadAsMalayalam,
  kEscapeWrittenQuestionMark,
  kCharacterDropped,
  kOther,
  // BRAILLE: characters without a cell.
  kBrailleDigitLost,
  kBrailleLatinLost,
  kBrailleViramaLost,
  kBrailleOtherLost,
  kKindCount
};

struct KindInfo {
  const char* name;
  // Whether the classic rules make this change (with every option at its
  // default and none of the mends).  The others are what the mends take
  // away, what a mend makes of spellings Malayalam does not use, or what an
  // option chooses.
  bool classic;
};

// In the order of Kind.
inline const KindInfo& Info(Kind k) {
  static const KindInfo kInfo[kKindCount] = {
      {"separator dropped", true},
      {"separator added", true},
      {"joiner dropped", true},
      {"joiner added", true},
      {"joiner and separator swapped", true},
      {"joiner turned separator", true},
      {"ra sign misplaced (consonant+ra+ya/va)", false},
      {"ya/va + ra read as ra + ya/va", false},
      {"\xE1\xB9\x9F" "a read as ra", false},  // ṟa
      {"\xE1\xB8\xB7" "a read as la", true},   // ḷa
      {"digits turned Malayalam", true},
      {"digits turned Western", false},
      {"samvruthokaram escaped", false},
      {"u + joiner written as u + virama", false},
      {"atomic chillu rewritten", true},
      {"chillu made atomic", false},
      {"vowel sign respelled", true},
      {"quotation mark curled", true},
      {"hyphen read as joiner", true},
      {"Latin lower-cased", true},
      {"Latin read as Malayalam", true},
      {"escape written \"?\"", true},
      {"character dropped", true},
      {"other", false},
      {"digit lost in Braille", false},
      {"Latin letter lost in Braille", false},
      {"samvruthokaram virama lost in Braille", false},
      {"other character lost in Braille", true},
  };
  return kInfo[k];
}

using Text = std::u16string;

// ---- conversion through the streams ----

// A stream from `from` to `to` with `options` ("KEY=VALUE" each) set.
class Stream {
 public:
  Stream(const char* from, const char* to, const std::vector<std::string>& options)
      : s_(koriva_open(from, to)), inBytes_(UnitBytes(from)), outBytes_(UnitBytes(to)) {
    for (const std::string& o : options) {
      const std::size_t eq = o.find('=');
      if (s_ == nullptr || eq == std::string::npos ||
          koriva_set(s_, o.substr(0, eq).c_str(), o.substr(eq + 1).c_str()) != 0)
        ok_ = false;
    }
    if (s_ == nullptr) ok_ = false;
  }
  ~Stream() { koriva_close(s_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool Ok() const { return ok_; }

  // The whole output for `in` (bytes of the input format's units); `lost`
  // receives the characters the stream counted as lost.
  std::string Convert(const std::string& in, std::size_t* lost = nullptr) {
    koriva_reset(s_);
    std::string out;
    char buffer[4096];
    std::size_t taken = 0;
    const std::size_t units = in.size() / inBytes_;
    for (;;) {
      std::size_t used = 0, made = 0;
      const int r = koriva_convert(s_, in.data() + taken * inBytes_, units - taken, 1, buffer,
                                   sizeof buffer / outBytes_, &used, &made);
      taken += used;
      out.append(buffer, made * outBytes_);
      if (r != KORIVA_FULL) break;
    }
    if (lost != nullptr) *lost = koriva_lost(s_, nullptr, nullptr);
    return out;
  }

 private:
  static std::size_t UnitBytes(const char* format) {
    const char* name = koriva_format_name(format);
    std::size_t n = 0;
    const koriva_format_info* f = koriva_formats(&n);
    for (std::size_t i = 0; name != nullptr && i < n; ++i)
      if (std::string(f[i].name) == name) return static_cast<std::size_t>(f[i].unit_bytes);
    return 1;
  }

  koriva_stream* s_;
  std::size_t inBytes_, outBytes_;
  bool ok_ = true;
};

inline std::string AsBytes(const Text& t) {
  return std::string(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(char16_t));
}

inline Text AsText(const std::string& b) {
  Text t(b.size() / sizeof(char16_t), u'\0');
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) | (static_cast<unsigned char>(b[2 * i + 1]) << 8));
  return t;
}

// ---- explaining a changed word ----

inline bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsMalayalamDigit(char16_t c) { return c >= 0x0D66 && c <= 0x0D6F; }
inline bool IsMalayalam(char16_t c) { return c >= 0x0D00 && c <= 0x0D7F; }
constexpr char16_t kVirama = 0x0D4D;
constexpr char16_t kZwnj = 0x200C;
constexpr char16_t kZwj = 0x200D;

inline std::size_t EditDistance(const Text& a, const Text& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The atomic chillus (and the dot reph, which reads as the chillu of ra)
// and the consonant whose chillu each is.
inline const std::array<std::pair<char16_t, char16_t>, 10>& AtomicChillus() {
  static const std::array<std::pair<char16_t, char16_t>, 10> kChillus = {{
      {0x0D7A, 0x0D23}, {0x0D7B, 0x0D28}, {0x0D7C, 0x0D30}, {0x0D7D, 0x0D32}, {0x0D7E, 0x0D33},
      {0x0D7F, 0x0D15}, {0x0D54, 0x0D2E}, {0x0D55, 0x0D2F}, {0x0D56, 0x0D34}, {0x0D4E, 0x0D30},
  }};
  return kChillus;
}

// A spelling of one kind at one place: `length` units at `at` become
// `replacement`.
struct Rewrite {
  std::size_t at;
  std::size_t length;
  Text replacement;
};

// Every place in `s` where kind `k` could have changed it, with what it
// would then read.
inline std::vector<Rewrite> Rewrites(Kind k, const Text& s) {
  std::vector<Rewrite> out;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    const char16_t next = i + 1 < n ? s[i + 1] : 0;
    switch (k) {
      case kSeparatorDropped:
        if (c == kZwnj) out.push_back({i, 1, Text()});
        break;
      case kJoinerDropped:
        if (c == kZwj) out.push_back({i, 1, Text()});
        break;
      case kSeparatorAdded:
      case kJoinerAdded:
        // After a virama or a vowel, before a letter.
        if (i + 1 < n && (c == kVirama || IsMalayalam(c)) && IsMalayalam(next))
          out.push_back({i + 1, 0, Text(1, k == kSeparatorAdded ? kZwnj : kZwj)});
        break;
      case kRaSignMisplaced:
        // Consonant + ra + ya or va came back as consonant + ya or va + ra.
        if (c == kVirama && i + 3 < n && s[i + 1] == 0x0D30 && s[i + 2] == kVirama &&
            (s[i + 3] == 0x0D2F || s[i + 3] == 0x0D35))
          out.push_back({i + 1, 3, Text{s[i + 3], kVirama, 0x0D30}});
        break;
      case kJoinerSeparatorSwapped:
        // Also the virama of the samvruthokaram, which is its joiner.
        if ((c == kZwj || (c == kVirama && i > 0 && (s[i - 1] == 0x0D41 || s[i - 1] == 0x0D09))) && next == kZwnj)
          out.push_back({i, 2, Text{kZwnj, kZwj}});
        break;
      case kYaRaReadAsRaYa:
        if (c == kVirama && i + 3 < n && (s[i + 1] == 0x0D2F || s[i + 1] == 0x0D35) && s[i + 2] == kVirama &&
            s[i + 3] == 0x0D30)
          out.push_back({i + 1, 3, Text{0x0D30, kVirama, s[i + 1]}});
        break;
      case kUJoinerWrittenWithVirama:
        if ((c == 0x0D41 || c == 0x0D09) && next == kZwj) out.push_back({i + 1, 1, Text(1, kVirama)});
        break;
      case kJoinerTurnedSeparator:
        if (c == kZwj) out.push_back({i, 1, Text(1, kZwnj)});
        break;
      case kRraReadAsRa:
        if (c == 0x0D31) out.push_back({i, 1, Text(1, 0x0D30)});
        break;
      case kLllaReadAsLa:
        if (c == 0x0D33) out.push_back({i, 1, Text(1, 0x0D32)});
        break;
      case kDigitsTurnedMalayalam:
        if (IsAsciiDigit(c)) out.push_back({i, 1, Text(1, static_cast<char16_t>(0x0D66 + (c - u'0')))});
        break;
      case kDigitsTurnedWestern:
        if (IsMalayalamDigit(c)) out.push_back({i, 1, Text(1, static_cast<char16_t>(u'0' + (c - 0x0D66)))});
        break;
      case kSamvruthokaramEscaped:
        // The virama after the u sign or the letter u: written "?", dropped,
        // or made a joiner.
        if ((c == 0x0D41 || c == 0x0D09) && next == kVirama)
          for (const Text& t : {Text(u"?"), Text(), Text(1, kZwj)}) out.push_back({i + 1, 1, t});
        break;
      case kAtomicChilluRewritten:
        for (const auto& chillu : AtomicChillus())
          if (c == chillu.first) out.push_back({i, 1, Text{chillu.second, kVirama, kZwj}});
        break;
      case kChilluMadeAtomic:
        if (next == kVirama && i + 2 < n && s[i + 2] == kZwj)
          for (const auto& chillu : AtomicChillus())
            if (c == chillu.second && chillu.first != 0x0D4E) out.push_back({i, 3, Text(1, chillu.first)});
        break;
      case kVowelSignRespelled: {
        // Two-part and older spellings of vowels, written the one way.
        static const std::pair<const char16_t*, const char16_t*> kSpellings[] = {
            {u"\u0D4C", u"\u0D57"}, {u"\u0D46\u0D57", u"\u0D57"}, {u"\u0D46\u0D3E", u"\u0D4A"},
            {u"\u0D47\u0D3E", u"\u0D4B"}, {u"\u0D46\u0D46", u"\u0D48"}, {u"\u0D07\u0D57", u"\u0D08"},
            {u"\u0D09\u0D57", u"\u0D0A"}, {u"\u0D12\u0D3E", u"\u0D13"}, {u"\u0D12\u0D57", u"\u0D14"},
            {u"\u0D46\u0D0E", u"\u0D10"},
        };
        for (const auto& sp : kSpellings) {
          const Text from(sp.first);
          if (s.compare(i, from.size(), from) == 0) out.push_back({i, from.size(), Text(sp.second)});
        }
        break;
      }
      case kHyphenReadAsJoiner:
        if (c == u'-') out.push_back({i, 1, Text(1, kZwj)});
        break;
      case kLatinLowerCased:
        if (c >= u'A' && c <= u'Z') out.push_back({i, 1, Text(1, static_cast<char16_t>(c + 0x20))});
        break;
      case kQuoteCurled:
        if (c == u'\'') out.push_back({i, 1, Text(1, 0x2019)});
        if (c == u'`') out.push_back({i, 1, Text(1, 0x2018)});
        break;
      default:
        break;
    }
  }
  return out;
}

// The kinds that the rewrites try, in order.
constexpr Kind kRewriteKinds[] = {
    kAtomicChilluRewritten, kChilluMadeAtomic, kVowelSignRespelled, kQuoteCurled, kHyphenReadAsJoiner,
    kLatinLowerCased, kRraReadAsRa, kRaSignMisplaced, kYaRaReadAsRaYa, kLllaReadAsLa, kDigitsTurnedMalayalam,
    kDigitsTurnedWestern, kJoinerSeparatorSwapped, kSamvruthokaramEscaped, kUJoinerWrittenWithVirama,
    kJoinerTurnedSeparator, kSeparatorDropped, kJoinerDropped, kSeparatorAdded,
    kJoinerAdded,
};

using KindSet = std::array<bool, kKindCount>;

// The pieces where `a` and `b` still differ (a's part, b's part), by a
// longest common subsequence.
inline std::vector<std::pair<Text, Text>> Differences(const Text& a, const Text& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<uint16_t>> l(n + 1, std::vector<uint16_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      l[i][j] = a[i] == b[j] ? static_cast<uint16_t>(l[i + 1][j + 1] + 1) : std::max(l[i + 1][j], l[i][j + 1]);
  std::vector<std::pair<Text, Text>> out;
  std::size_t i = 0, j = 0;
  Text pa, pb;
  auto flush = [&] {
    if (!pa.empty() || !pb.empty()) out.emplace_back(pa, pb);
    pa.clear();
    pb.clear();
  };
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      flush();
      ++i, ++j;
    } else if (j < m && (i == n || l[i][j + 1] >= l[i + 1][j])) {
      pb.push_back(b[j++]);
    } else {
      pa.push_back(a[i++]);
    }
  }
  flush();
  return out;
}

// The kinds of change that turn `original` into `back`.
inline KindSet Explain(const Text& original, const Text& back) {
  KindSet kinds{};
  if (original == back) return kinds;
  Text cur = original;
  std::size_t distance = EditDistance(cur, back);
  for (Kind k : kRewriteKinds) {
    // Each place in turn, from the end, so that earlier places keep their
    // positions.
    std::vector<Rewrite> rewrites = Rewrites(k, cur);
    for (std::size_t r = rewrites.size(); r-- > 0 && distance > 0;) {
      const Rewrite& w = rewrites[r];
      Text candidate = cur;
      candidate.replace(w.at, w.length, w.replacement);
      const std::size_t d = EditDistance(candidate, back);
      if (d < distance) {
        cur.swap(candidate);
        distance = d;
        kinds[k] = true;
        // Places before this one stand where they stood.
        while (r > 0 && rewrites[r - 1].at + rewrites[r - 1].length > w.at) --r;
      }
    }
  }
  for (const auto& d : Differences(cur, back)) {
    const Text& a = d.first;
    const Text& b = d.second;
    const bool latin = std::any_of(a.begin(), a.end(), IsAsciiLetter);
    const bool question = !b.empty() && std::all_of(b.begin(), b.end(), [](char16_t c) { return c == u'?'; });
    if (question && !a.empty())
      kinds[kEscapeWrittenQuestionMark] = true;
    else if (latin && std::any_of(b.begin(), b.end(), IsMalayalam))
      kinds[kLatinReadAsMalayalam] = true;
    else if (b.empty())
      kinds[kCharacterDropped] = true;
    else
      kinds[kOther] = true;
  }
  return kinds;
}

// ---- figures ----

struct Figures {
  std::size_t lines = 0, words = 0;                // of the text
  std::size_t linesChanged = 0, wordsChanged = 0;  // by anything
  std::array<std::size_t, kKindCount> linesBy{}, wordsBy{};
  // A few changed words per kind, original and back, to look at.
  std::array<std::vector<std::pair<Text, Text>>, kKindCount> examples;
  std::size_t examplesPerKind = 3;

  void Note(const KindSet& kinds, const Text& a, const Text& b) {
    for (int k = 0; k < kKindCount; ++k)
      if (kinds[k]) {
        ++wordsBy[k];
        if (examples[k].size() < examplesPerKind) examples[k].emplace_back(a, b);
      }
  }
};

inline std::vector<Text> SplitWords(const Text& line) {
  std::vector<Text> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == u' ') {
      if (i > start) words.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  return words;
}

// Compares one line and what came back, adding to `f`.
inline void CompareLine(const Text& original, const Text& back, Figures& f) {
  const std::vector<Text> a = SplitWords(original);
  ++f.lines;
  f.words += a.size();
  if (original == back) return;
  ++f.linesChanged;
  KindSet line{};
  const std::vector<Text> b = SplitWords(back);
  auto add = [&](const KindSet& kinds, const Text& x, const Text& y) {
    ++f.wordsChanged;
    f.Note(kinds, x, y);
    for (int k = 0; k < kKindCount; ++k) line[k] = line[k] || kinds[k];
  };
  if (a.size() == b.size()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) add(Explain(a[i], b[i]), a[i], b[i]);
    if (original != back && std::none_of(line.begin(), line.end(), [](bool x) { return x; }))
      add(Explain(original, back), original, back);  // only the spacing changed
  } else {
    // Words merged or split: the line is explained whole, and every word of
    // it that did not come back counts as changed.
    const KindSet kinds = Explain(original, back);
    std::size_t missing = 0;
    for (const Text& w : a)
      if (std::find(b.begin(), b.end(), w) == b.end()) ++missing;
    f.wordsChanged += missing;
    f.Note(kinds, original, back);
    for (int k = 0; k < kKindCount; ++k)
      if (kinds[k]) f.wordsBy[k] += missing > 0 ? missing - 1 : 0;
    line = kinds;
  }
  for (int k = 0; k < kKindCount; ++k)
    if (line[k]) ++f.linesBy[k];
}

// UNICODE -> `format` -> UNICODE for every line.
inline Figures RoundTrip(const std::vector<Text>& lines, const char* format, const std::vector<std::string>& options,
                         bool* ok = nullptr) {
  Figures f;
  Stream there("UNICODE", format, options), back(format, "UNICODE", options);
  if (ok != nullptr) *ok = there.Ok() && back.Ok();
  if (!there.Ok() || !back.Ok()) return f;
  for (const Text& line : lines) CompareLine(line, AsText(back.Convert(there.Convert(AsBytes(line)))), f);
  return f;
}

// The kind of a character that BRAILLE leaves without a cell; `after` is
// the TvrCode code before its escape.
inline Kind BrailleLossKind(char16_t c, unsigned char after) {
  if (IsAsciiDigit(c)) return kBrailleDigitLost;
  if (IsAsciiLetter(c)) return kBrailleLatinLost;
  if (c == kVirama && after == 0x68) return kBrailleViramaLost;  // after the u
  return kBrailleOtherLost;
}

// What UNICODE -> BRAILLE drops, word by word.  The stream counts what it
// loses; a character that reaches TvrCode as an escape is one of them when
// the word's TvrCode without that escape loses fewer; the rest are codes
// without cells.
inline Figures BrailleLosses(const std::vector<Text>& lines, const std::vector<std::string>& options,
                             bool* ok = nullptr) {
  Figures f;
  Stream braille("UNICODE", "BRAILLE", options), toTvr("UNICODE", "TVRCODE", options),
      fromTvr("TVRCODE", "BRAILLE", options);
  if (ok != nullptr) *ok = braille.Ok() && toTvr.Ok() && fromTvr.Ok();
  if (ok != nullptr && !*ok) return f;
  for (const Text& line : lines) {
    const std::vector<Text> words = SplitWords(line);
    ++f.lines;
    f.words += words.size();
    KindSet lineKinds{};
    for (const Text& w : words) {
      std::size_t lost = 0;
      braille.Convert(AsBytes(w), &lost);
      if (lost == 0) continue;
      KindSet kinds{};
      const std::string tvr = toTvr.Convert(AsBytes(w));
      std::size_t all = 0, found = 0;
      fromTvr.Convert(tvr, &all);
      for (std::size_t p = 0; p + 5 <= tvr.size(); ++p) {
        if (static_cast<unsigned char>(tvr[p]) != 0xFF) continue;
        std::string without = tvr;
        without.erase(p, 5);
        std::size_t fewer = 0;
        fromTvr.Convert(without, &fewer);
        if (fewer < all) {
          const char16_t unit = static_cast<char16_t>(std::stoul(tvr.substr(p + 1, 4), nullptr, 16));
          kinds[BrailleLossKind(unit, p > 0 ? static_cast<unsigned char>(tvr[p - 1]) : 0)] = true;
          ++found;
        }
        p += 4;
      }
      if (found < lost) kinds[kBrailleOtherLost] = true;
      ++f.wordsChanged;
      f.Note(kinds, w, Text());
      for (int k = 0; k < kKindCount; ++k) lineKinds[k] = lineKinds[k] || kinds[k];
    }
    if (std::any_of(lineKinds.begin(), lineKinds.end(), [](bool x) { return x; })) {
      ++f.linesChanged;
      for (int k = 0; k < kKindCount; ++k)
        if (lineKinds[k]) ++f.linesBy[k];
    }
  }
  return f;
}

// UTF-8 text to UTF-16 and back, with the platform layer's codec.
inline Text FromUtf8(const std::string& s) {
  Text out(s.size(), u'\0');
  out.resize(static_cast<std::size_t>(
      tvr::platform::Utf8ToUtf16(s.data(), static_cast<int32_t>(s.size()), &out[0], static_cast<int32_t>(out.size()))));
  return out;
}

inline std::string ToUtf8(const Text& t) {
  std::string out(3 * t.size() + 1, '\0');
  out.resize(static_cast<std::size_t>(
      tvr::platform::Utf16ToUtf8(t.data(), static_cast<int32_t>(t.size()), &out[0], static_cast<int32_t>(out.size()))));
  return out;
}

}  // namespace roundtrip

#endif  // TVR_TOOLS_ROUNDTRIP_REPORT_KINDS_H
