// The round trip of Unicode text through TvrCode (unicode_round_trip.h).
#include "unicode/unicode_round_trip.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/step_loop.h"
#include "platform/utf8_portable.h"
#include "platform/utf8_sink.h"
#include "unicode/unicode.h"

namespace tvr {
namespace {

constexpr char16_t kSpace = 0x20;

// A text of one to three units, probed with a space before and after it.
struct Probe {
  char16_t units[3];
  int32_t length;
  char16_t Last() const { return units[length - 1]; }
  char16_t BeforeLast() const { return units[length - 2]; }
};

// Runs probes through `c`'s own steps, read into TvrCode and written
// back, many as one text with a space between each two (a text cut after
// its spaces converts as its parts do: Build checks the tables first).
class Prober {
 public:
  explicit Prober(const CMal_TvrCode_UNICODE& c) : c_(c) {}

  // Whether the probes [from, to) all come back as they are.
  bool ComeBack(const std::vector<Probe>& probes, std::size_t from, std::size_t to) {
    text_.assign(1, kSpace);
    for (std::size_t i = from; i < to; ++i) {
      text_.insert(text_.end(), probes[i].units, probes[i].units + probes[i].length);
      text_.push_back(kSpace);
    }
    text_.push_back(0);
    const std::size_t n = text_.size() - 1;
    codes_.resize(20 * n + 4096);
    back_.resize(20 * n + 4096);
    c_.ToTvrCode(text_.data(), static_cast<int32_t>(n), codes_.data(), static_cast<int32_t>(codes_.size()));
    c_.FromTvrCode(codes_.data(), -1, back_.data(), static_cast<int32_t>(back_.size()));
    return std::equal(text_.begin(), text_.end(), back_.begin());
  }
  bool ComesBack(const Probe& probe) { return ComeBack(std::vector<Probe>{probe}, 0, 1); }

  // The probes that do not come back: sixteen a text, and one by one in
  // the texts that do not.
  std::vector<std::size_t> NotBack(const std::vector<Probe>& probes) {
    constexpr std::size_t kChunk = 16;
    std::vector<std::size_t> failed;
    for (std::size_t from = 0; from < probes.size(); from += kChunk) {
      const std::size_t to = std::min(probes.size(), from + kChunk);
      if (ComeBack(probes, from, to)) continue;
      for (std::size_t i = from; i < to; ++i)
        if (!ComeBack(probes, i, i + 1)) failed.push_back(i);
    }
    return failed;
  }

 private:
  const CMal_TvrCode_UNICODE& c_;
  std::vector<char16_t> text_;
  std::vector<char> codes_;
  std::vector<char16_t> back_;
};

// Whether an entry of `map` takes a space beside another unit (reading) or
// a space code beside another code (writing): then a step may take a space
// together with another unit, or look past one.
bool TakesSpaceWithMore(const CByte2WordMap& map) {
  for (const SConversionByte2Word& r : map.ReverseRecords())
    for (int32_t i = 0; i < r.textLength; ++i)
      if (r.text[i] == kSpace && r.textLength > 1) return true;
  for (const SConversionByte2Word& r : map.ForwardRecords())
    for (int32_t i = 0; i < r.bytesLength; ++i)
      if (r.bytes[i] == ' ' && r.bytesLength > 1) return true;
  return false;
}

// The UTF-16 side: runs of units copied and the pieces of the parts
// converted the general way, all while they fit with the terminator.
class Utf16Out {
 public:
  Utf16Out(char16_t* out, int32_t capacity) : out_(out), capacity_(capacity) {}
  bool Copy(const char16_t* s, int32_t n) {
    if (capacity_ - written_ <= n) return false;
    std::memcpy(out_ + written_, s, static_cast<std::size_t>(n) * sizeof(char16_t));
    written_ += n;
    return true;
  }
  void Begin() {}
  bool Piece(const char16_t* s, int32_t n) { return Copy(s, n); }
  bool End() { return true; }
  int32_t Finish() {
    out_[written_] = 0;
    return written_;
  }

 private:
  char16_t* out_;
  int32_t capacity_;
  int32_t written_ = 0;
};

// The UTF-8 side: the units of a copied run are outside the surrogates
// (those are kChanged), so each is encoded by its value alone; the pieces
// of a part converted the general way go through a Utf8Sink, which joins
// surrogate pairs and writes a lone surrogate as U+FFFD, as
// platform::Utf16ToUtf8 does.
class Utf8Out {
 public:
  Utf8Out(char* out, int32_t capacity) : out_(out), capacity_(capacity) {}
  bool Copy(const char16_t* s, int32_t n) {
    const int64_t room = capacity_ - written_;
    if (room > 3 * int64_t{n} + platform::portable::kUtf8EncodingSlack) {
      written_ += platform::portable::EncodeUtf8OutsideSurrogates(s, static_cast<std::size_t>(n), out_ + written_);
      return true;
    }
    // Near the end of the room: the bytes counted first.
    int64_t bytes = 0;
    for (int32_t k = 0; k < n; ++k) bytes += 1 + (s[k] >= 0x80) + (s[k] >= 0x800);
    if (room <= bytes) return false;
    for (int32_t k = 0; k < n; ++k) {
      unsigned char units[3 + platform::portable::kUtf8EncodingSlack];
      const int32_t length = platform::portable::EncodeUtf8OutsideSurrogates(s + k, 1, reinterpret_cast<char*>(units));
      std::memcpy(out_ + written_, units, static_cast<std::size_t>(length));
      written_ += length;
    }
    return true;
  }
  void Begin() { sink_ = Utf8Sink(out_ + written_, capacity_ - written_); }
  bool Piece(const char16_t* s, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
      if (!sink_.Put(s[k])) return false;
    return true;
  }
  bool End() {
    if (!sink_.Finish()) return false;
    written_ += sink_.Written();
    return true;
  }
  int32_t Finish() {
    out_[written_] = 0;
    return written_;
  }

 private:
  char* out_;
  int32_t capacity_;
  int32_t written_ = 0;
  Utf8Sink sink_{nullptr, 0};
};

}  // namespace

void UnicodeRoundTrip::Build(const CMal_TvrCode_UNICODE& c) {
  usable_ = false;
  std::memset(kinds_, 0, sizeof kinds_);
  const CByte2WordMap* maps[] = {&c.special, &c.independentVowels, &c.vowelSigns, &c.consonants, &c.symbols};
  for (const CByte2WordMap* map : maps)
    if (TakesSpaceWithMore(*map)) return;

  // The units the steps look at: ASCII, the Malayalam block, every unit of
  // the tables; and some that no table holds, for all the others.
  std::vector<bool> probed(0x10000);
  std::vector<char16_t> units;
  auto add = [&](char16_t u) {
    if (u != 0 && !probed[u]) probed[u] = true, units.push_back(u);
  };
  for (char16_t u = 0x0D00; u < 0x0D80; ++u) add(u);
  for (const CByte2WordMap* map : maps)
    for (const SConversionByte2Word& r : map->ReverseRecords())
      for (int32_t i = 0; i < r.textLength; ++i) add(r.text[i]);
  for (char16_t u : std::initializer_list<char16_t>{0x01, 0x09, 0x0A, 0x0D, 0x1F, 0x20, '0', '9', 'A', 'Z', 'a', 'z', 0x7F, 0xE9, 0x0900, 0x0D80, 0x2028,
                     0xFFFD})
    add(u);

  for (unsigned u = 0xD800; u < 0xE000; ++u) kinds_[u] = kChanged;
  Prober prober(c);
  std::vector<Probe> probes;
  for (char16_t u : units) probes.push_back({{u}, 1});
  for (std::size_t i : prober.NotBack(probes)) kinds_[probes[i].Last()] = kChanged;
  // The pairs that do not come back, after a space, and after a consonant
  // with the units its step takes (a sign, or the virama, whose step looks
  // at what follows it).  `seconds[a]`: the units after which `a` does not
  // come back.
  std::vector<char16_t> back;
  for (char16_t u : units)
    if (kinds_[u] != kChanged) back.push_back(u);
  const char16_t lefts[] = {0, c.consonants.ReverseRecords().front().text[0]};
  std::map<char16_t, std::vector<char16_t>> seconds;
  for (char16_t left : lefts) {
    if (left != 0 && kinds_[left] == kChanged) continue;
    probes.clear();
    for (char16_t a : back) {
      if (left != 0) {
        // Only the units the consonant's step takes, and with which it
        // comes back.
        const char16_t at[] = {left, a, kSpace, 0};
        Piece<char> piece;
        if (c.ReadStep(at, piece) < 2 || !prober.ComesBack({{left, a}, 2})) continue;
      }
      for (char16_t b : back) probes.push_back(left != 0 ? Probe{{left, a, b}, 3} : Probe{{a, b}, 2});
    }
    for (std::size_t i : prober.NotBack(probes)) {
      seconds[probes[i].BeforeLast()].push_back(probes[i].Last());
    }
  }
  // One class for each set of seconds: its bit on the first units with
  // that set, and on the set's units; where there are more sets than
  // classes, the last class takes the rest (more pairs stop than need to).
  std::vector<std::vector<char16_t>> sets;
  for (auto& [a, set] : seconds) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    std::size_t j = 0;
    while (j < sets.size() && sets[j] != set) ++j;
    if (j == sets.size()) {
      if (sets.size() == kClasses) j = kClasses - 1;
      else sets.push_back(set);
    }
    kinds_[a] |= static_cast<uint16_t>(1u << j);
    for (char16_t b : set) kinds_[b] |= static_cast<uint16_t>(1u << (kSecondShift + j));
  }
  // The cut after a space needs the space to come back alone and beside
  // everything.
  usable_ = kinds_[kSpace] == kCopied;
}

template <class Out>
int32_t UnicodeRoundTrip::Run(const CMal_TvrCode_UNICODE& c, const char16_t* in, int32_t n, Out& out,
                              char* codes) const {
  if (!usable_) return -1;
  const uint16_t* const kinds = kinds_;
  int32_t start = 0;  // the units before it are written: copied, or converted the general way
  int32_t done = 0;   // the units before it are copied or to be copied
  unsigned before = kCopied;  // the kind of the unit before `done`
  // Whether the unit `u` is to be converted the general way, after one of
  // kind `before`; then `before` is its kind.
  auto stops = [kinds](char16_t u, unsigned& before) {
    const unsigned k = kinds[u];
    const unsigned stop = k & (kChanged | (before & kFirsts) << kSecondShift);
    before = k;
    return stop;
  };
  for (;;) {
    // Eight units a check, then up to eight one at a time, to the first
    // that is not copied.
    while (n - done >= 8) {
      unsigned b = before, stop = 0;
      for (int k = 0; k < 8; ++k) stop |= stops(in[done + k], b);
      if (stop != 0) break;
      done += 8;
      before = b;
    }
    const int32_t limit = n - done > 8 ? done + 8 : n;
    bool stopped = false;
    for (; done < limit; ++done) {
      unsigned b = before;
      if (stops(in[done], b) != 0) {
        stopped = true;
        break;
      }
      before = b;
    }
    if (!stopped) {
      if (done == n) break;
      continue;
    }

    // The part converted the general way: from after the last space before
    // the unit (or its pair's first), not before `start`, to after the
    // first space from it on (or the end).
    int32_t from = done;
    while (from > start && in[from - 1] != kSpace) --from;
    int32_t to = done;
    while (to < n && in[to] != kSpace) ++to;
    if (to < n) ++to;
    if (!out.Copy(in + start, from - start)) return -1;

    Piece<char> read;
    char* k = codes;
    int32_t pos = from;
    while (pos < to) {
      read.units = k;
      read.length = 0;
      pos += c.ReadStep(in + pos, read);
      k += read.length;
    }
    if (pos != to) return -1;  // a step took the space with more: cannot be, by the tables
    *k = 0;
    out.Begin();
    Piece<char16_t> written;
    for (const char* w = codes; *w != 0;) {
      written.length = 0;
      w += c.WriteStep(w, written);
      if (!out.Piece(written.units, written.length)) return -1;
    }
    if (!out.End()) return -1;
    done = start = to;
    before = kCopied;  // a space, or the end
  }
  if (!out.Copy(in + start, n - start)) return -1;
  return out.Finish();
}

int32_t UnicodeRoundTrip::ToUtf16(const CMal_TvrCode_UNICODE& c, const char16_t* in, int32_t n, char16_t* out,
                                  int32_t capacity, char* codes) const {
  if (capacity <= 0) return -1;
  Utf16Out o(out, capacity);
  return Run(c, in, n, o, codes);
}

int32_t UnicodeRoundTrip::ToUtf8(const CMal_TvrCode_UNICODE& c, const char16_t* in, int32_t n, char* out,
                                 int32_t capacity, char* codes) const {
  if (capacity <= 0) return -1;
  Utf8Out o(out, capacity);
  return Run(c, in, n, o, codes);
}

}  // namespace tvr
