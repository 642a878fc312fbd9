// CTvrCode_Braille: the word loop and the conversion step.
//
// The text is cut into words at space, tab, carriage return and line feed.
// Each word is written with its separator, straight into the output; when
// its cells would not fit with the terminator they are taken back and the
// conversion ends, so the output holds whole words only.  A word has no
// length limit: its cells go to the output, not to a buffer of its own.
#include "braille/braille.h"

#include <cstddef>
#include <cstring>

#include "core/tvrcode.h"
#include "core/options.h"

namespace tvr {
namespace {

// TvrCode signs the number rules look at.
constexpr unsigned char kTvrAsterisk = 0x2A;
constexpr unsigned char kTvrPlus = 0x2B;
constexpr unsigned char kTvrComma = 0x2C;
constexpr unsigned char kTvrSolidus = 0x2F;
constexpr unsigned char kTvrColon = 0x30;
constexpr unsigned char kTvrReverseSolidus = 0x38;

constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
// The word separators as bits of the codes below 64: one test a byte.
constexpr uint64_t kSeparatorBits =
    uint64_t{1} << kTvrSpace | uint64_t{1} << kTab | uint64_t{1} << kCarriageReturn | uint64_t{1} << kLineFeed;
static_assert(kTvrSpace < 64, "the separators are codes below 64");
static_assert(sizeof(CTvrCode_Braille::WriteState) == 8 && offsetof(CTvrCode_Braille::WriteState, quoteOpen) == 2,
              "the state is its options and six flags, a byte each, in eight bytes");

// Signs that may stand inside a number (1.5, 1,000, 3:15, 2+2, 1-2, 2*3,
// 1/2, 1\2, 5'): after them a digit needs no new number sign.
bool KeepsNumber(unsigned char k) {
  return k == kTvrFullStop || k == kTvrComma || k == kTvrColon || k == kTvrPlus || k == kTvrHyphen ||
         k == kTvrAsterisk || k == kTvrSolidus || k == kTvrReverseSolidus || k == kTvrApostrophe;
}

void AddTable(CByte2ByteMap& map, TableView<BytePair> table) {
  for (std::size_t i = 0; i < table.size; ++i)
    map.Add(table[i].key, table[i].value, MapDirection::ForwardOnly, InsertOrder::Sorted);
}

void AppendValue(Piece<char>& piece, const SConversionByte2Byte& record) {
  piece.Append(record.value, record.valueLength);
}

bool IsWesternDigit(char16_t u) { return u >= u'0' && u <= u'9'; }
bool IsLatinLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }

// The unit of the escape at `at`, when all of it lies in the `remaining`
// bytes; 0 otherwise.
char16_t EscapeUnit(const char* at, int32_t remaining) {
  if (remaining < kEscapeLength || static_cast<unsigned char>(at[0]) != kTvrEscape) return 0;
  return ReadEscapeUnit(at);
}

// Whether a digit, of either kind, starts at byte `i` (< remaining) of the
// word at `at`.
bool DigitAt(const char* at, int32_t i, int32_t remaining) {
  return IsDigitCode(static_cast<unsigned char>(at[i])) || IsWesternDigit(EscapeUnit(at + i, remaining - i));
}

// The whole text's loop: words are written whole, a separator ends one;
// the level indicator of a final empty word comes last.
struct WordLoop : NoLoopHooks {
  static constexpr int32_t kPieceUnits = kMaxPiece + 1;  // the level indicator, then cells
  static constexpr bool kCuts = true;
  CTvrCode_Braille::WriteState state;
  int32_t clear = 0;  // bytes ahead known to hold no separator
  bool Cut() const { return state.atWordStart; }
  void Finish(Piece<char>& piece) { CTvrCode_Braille::Finish(state, piece); }
};

}  // namespace

void CTvrCode_Braille::Fill() {
  if (!vowelCells.ForwardRecords().empty()) return;
  AddTable(vowelCells, braille::kVowelCells);
  AddTable(consonantCells, braille::kConsonantCells);
  AddTable(symbolCells, braille::kSymbolCells);
  AddTable(nemethCells, braille::kNemethCells);
  AddTable(numberPunctuationCells, braille::kNumberPunctuationCells);
  // The maps an escape's step looks up (letters aside: 0xFF is none).
  escapesApart_ = true;
  for (const CByte2ByteMap* m : {&numberPunctuationCells, &nemethCells, &symbolCells})
    for (const SConversionByte2Byte& r : m->ForwardRecords())
      if (r.keyLength > 0 && static_cast<unsigned char>(r.key[0]) == kTvrEscape) escapesApart_ = false;
}

void CTvrCode_Braille::BuildFastPaths() const {
  // The letters' fast paths.  A letter's step reads no state and changes it
  // only by ending `afterDigit`; it looks the consonant and the vowel up at
  // its position, the vowel also after a consonant, and the two codes
  // after the consonant: three codes decide a step that takes two (a
  // consonant and its vowel), two codes one that takes one, where the maps
  // are decided by them.  Other steps (and letters without cells) are not
  // taken: the number rules read the state.
  KeyIndex<char> atStart, vowels;
  atStart.Add(consonantCells);
  atStart.Add(vowelCells);
  atStart.Sort();
  vowels.Add(vowelCells);
  vowels.Sort();
  auto letter = [this](const char* at, Piece<char>& piece) -> int32_t {
    if (!IsLetterCode(static_cast<unsigned char>(at[0]))) return 0;
    if (consonantCells.FindForward(at) == nullptr && vowelCells.FindForward(at) == nullptr) return 0;
    WriteState state;
    return GeneralUnitFromTvrCode(at, static_cast<int32_t>(std::strlen(at)) + 1, piece, state);
  };
  writePairs_.Build([](unsigned char b) { return IsConsonantCode(b); }, [](unsigned char b) { return IsVowelCode(b); },
                    letter, [&](char b0, char b1, char b2) {
                      return atStart.Decided({b0, b1, b2}) && vowels.Decided({b1, b2}) && vowels.Decided({b2});
                    });
  writeCodes_.Build(letter, [&](char b0, char b1) { return atStart.Decided({b0, b1}) && vowels.Decided({b1}); });

  // The last byte of a word: the step sees that byte only (the maps where
  // they are decided by it), and is probed in every state, options and
  // flags, the flags of the first two probes (none set, all set) telling
  // which it keeps and which it sets.
  KeyIndex<char> all;
  for (const CByte2ByteMap* m : {&consonantCells, &vowelCells, &numberPunctuationCells, &nemethCells, &symbolCells})
    all.Add(*m);
  all.Sort();
  constexpr unsigned kFlags = 6, kOptions = 3;
  for (unsigned b = 1; b < 256; ++b) {
    LastByteStep& e = lastByteSteps_[b];
    e = LastByteStep{};
    const char text[kMaxMapString + 2] = {static_cast<char>(b), ' ', ' ', ' ', ' ', ' '};
    if (!all.Decided({text[0]})) continue;
    bool holds = true;
    uint8_t outOfNone = 0;
    for (unsigned probe = 0; holds && probe < (1u << (kFlags + kOptions)); ++probe) {
      const uint8_t flags = static_cast<uint8_t>(probe & ((1u << kFlags) - 1));
      WriteState state;
      state.options = static_cast<uint16_t>(probe >> kFlags);
      SetStateBits(flags, state);
      Piece<char> piece;
      const int32_t n = GeneralUnitFromTvrCode(text, 1, piece, state);
      const uint8_t out = StateBits(state);
      if (probe == 0) {
        if (n != 1 || piece.length > static_cast<int32_t>(sizeof e.cells)) holds = false;
        std::memcpy(e.cells, piece.units, static_cast<std::size_t>(piece.length < 8 ? piece.length : 8));
        e.length = static_cast<uint8_t>(piece.length);
        outOfNone = out;
      } else if (probe == (1u << kFlags) - 1) {
        // Kept: set from all set only; set: set from none.  A flag set from
        // none and cleared from all is neither.
        if ((outOfNone & ~out) != 0) holds = false;
        e.set = outOfNone;
        e.keep = static_cast<uint8_t>(out & ~outOfNone);
      }
      holds = holds && n == 1 && piece.length == e.length && std::memcmp(piece.units, e.cells, e.length) == 0 &&
              state.options == probe >> kFlags &&
              (probe < (1u << kFlags) - 1 || out == ((flags & e.keep) | e.set));
    }
    // The probes between the first two are checked again with the masks.
    for (unsigned probe = 1; holds && probe < (1u << kFlags) - 1; ++probe) {
      WriteState state;
      SetStateBits(static_cast<uint8_t>(probe), state);
      Piece<char> piece;
      GeneralUnitFromTvrCode(text, 1, piece, state);
      holds = StateBits(state) == ((probe & e.keep) | e.set);
    }
    e.taken = holds;
    // The masks over the state's bytes, from the flags' masks.
    WriteState keep, set;
    keep.options = 0xFFFF;
    SetStateBits(e.keep, keep);
    SetStateBits(e.set, set);
    std::memcpy(&e.keepBytes, static_cast<const void*>(&keep), sizeof keep);
    std::memcpy(&e.setBytes, static_cast<const void*>(&set), sizeof set);
    for (int i = 2; i < 8; ++i) e.keepBytes |= ((e.keepBytes >> (8 * i)) & 1u) * (uint64_t{0xFF} << (8 * i));
  }
}

uint8_t CTvrCode_Braille::StateBits(const WriteState& s) {
  return static_cast<uint8_t>(s.quoteOpen | s.atWordStart << 1 | s.numberSignActive << 2 | s.inNumber << 3 |
                              s.afterHyphen << 4 | s.afterDigit << 5);
}

void CTvrCode_Braille::SetStateBits(uint8_t bits, WriteState& s) {
  s.quoteOpen = (bits & 1u) != 0;
  s.atWordStart = (bits & 2u) != 0;
  s.numberSignActive = (bits & 4u) != 0;
  s.inNumber = (bits & 8u) != 0;
  s.afterHyphen = (bits & 16u) != 0;
  s.afterDigit = (bits & 32u) != 0;
}

bool CTvrCode_Braille::IsWordSeparator(unsigned char b) { return b < 64 && ((kSeparatorBits >> b) & 1u) != 0; }

CTvrCode_Braille::WriteState CTvrCode_Braille::Start(const ConversionOptions& given) {
  WriteState state;
  if (given.nemeth) state.options |= OptionNemeth;
  if (given.subscript) state.options |= OptionSubscript;
  if (given.superscript) state.options |= OptionSuperscript;
  return state;
}

void CTvrCode_Braille::FromTvrCode(const ConversionOptions& given, const char* tvrcode, char* output,
                                   int32_t capacity) const {
  // Words are written whole: the output may end only after a separator (or
  // at the end of the text).  An empty text is one empty word, and a
  // separator at the end of the text is followed by one more, empty word:
  // each still gets its level indicator.
  WordLoop hooks;
  hooks.state = Start(given);
  if (tvrcode == nullptr) {
    if (output != nullptr && capacity > 0) output[0] = 0;
    return;
  }
  const int32_t length = TextLength(tvrcode);
  // The fast paths asked once for the text, the steps inlined in the loop.
  const bool fast = FastPaths();
  RunSteps(
      tvrcode, length, output, capacity,
      [this, tvrcode, length, fast, &hooks](const char* at, Piece<char>& piece) {
        return StepInText(at, length - static_cast<int32_t>(at - tvrcode), piece, hooks.state, hooks.clear, fast);
      },
      [](char) { return false; }, hooks);
}

int32_t CTvrCode_Braille::WriteStepInText(const char* at, int32_t limit, Piece<char>& piece, WriteState& state,
                                          int32_t& clear) const {
  return StepInText(at, limit, piece, state, clear, FastPaths());
}

inline int32_t CTvrCode_Braille::StepInText(const char* at, int32_t limit, Piece<char>& piece, WriteState& state,
                                            int32_t& clear, bool fast) const {
  int32_t r = clear < limit ? clear : limit;
  while (r < limit && !IsWordSeparator(static_cast<unsigned char>(at[r]))) ++r;
  const int32_t n = Step(at, r < limit ? r + 1 : limit, piece, state, fast);
  clear = r > n ? r - n : 0;
  return n;
}

char CTvrCode_Braille::StartWord(WriteState& state) {
  // Every word starts a new number.
  state.inNumber = false;
  state.numberSignActive = false;
  state.afterHyphen = false;
  state.atWordStart = false;
  return (state.options & OptionSubscript)     ? braille::kSubscriptIndicator
         : (state.options & OptionSuperscript) ? braille::kSuperscriptIndicator
                                               : 0;
}

int32_t CTvrCode_Braille::WriteStep(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state) const {
  return Step(at, remaining, piece, state, FastPaths());
}

inline int32_t CTvrCode_Braille::Step(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state,
                                      bool fast) const {
  if (state.atWordStart) {
    if (const char indicator = StartWord(state)) piece.Push(indicator);
  }
  const int32_t n = Unit(at, remaining, piece, state, fast);
  // A separator is the last byte of its word.
  if (IsWordSeparator(static_cast<unsigned char>(at[n - 1]))) state.atWordStart = true;
  return n;
}

void CTvrCode_Braille::Finish(WriteState& state, Piece<char>& piece) {
  if (!state.atWordStart) return;
  if (const char indicator = StartWord(state)) piece.Push(indicator);
}

int32_t CTvrCode_Braille::ConvertUnitFromTvrCode(const char* at, int32_t remaining, Piece<char>& piece,
                                                 WriteState& state) const {
  return Unit(at, remaining, piece, state, FastPaths());
}

inline int32_t CTvrCode_Braille::Unit(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state,
                                      bool fast) const {
  if (fast && remaining == 1) {
    const LastByteStep& e = lastByteSteps_[static_cast<unsigned char>(at[0])];
    if (e.taken) {
      piece.Append(e.cells, e.length);
      uint64_t bytes;
      std::memcpy(&bytes, &state, sizeof state);
      bytes = (bytes & e.keepBytes) | e.setBytes;
      std::memcpy(static_cast<void*>(&state), &bytes, sizeof state);  // trivially copyable
      return 1;
    }
  }
  // The tables decide by three codes and by two: the word must hold them.
  int32_t n = fast && remaining >= 3 ? writePairs_.Take(at, piece) : 0;
  if (n == 0 && fast && remaining >= 2) n = writeCodes_.Take(at, piece);
  if (n != 0) {
    state.afterDigit = false;
    return n;
  }
  // An escape of a unit that is neither a Western digit nor a Latin letter
  // writes no cell; of the state it ends `afterDigit` and keeps `inNumber`
  // only between two digits, as the general step does when no map has a
  // key that starts with the escape code.
  if (static_cast<unsigned char>(at[0]) == kTvrEscape && escapesApart_ && remaining >= kEscapeLength) {
    const char16_t unit = ReadEscapeUnit(at);
    if (!IsWesternDigit(unit) && !IsLatinLetter(unit)) {
      state.afterDigit = false;
      state.inNumber = state.inNumber && DigitAt(at, 1, remaining);
      return kEscapeLength;
    }
  }
  return GeneralUnitFromTvrCode(at, remaining, piece, state);
}

int32_t CTvrCode_Braille::GeneralUnitFromTvrCode(const char* at, int32_t remaining, Piece<char>& piece,
                                                 WriteState& state) const {
  const uint16_t options = state.options;
  // The byte `i` places on, or 0 past the end of the word: nothing looks
  // across a word's separator.  No key of the maps holds a separator, so
  // their matches end inside the word too.
  auto byteAt = [at, remaining](int32_t i) -> unsigned char {
    return i < remaining ? static_cast<unsigned char>(at[i]) : 0;
  };
  const unsigned char first = byteAt(0);
  const bool afterDigit = state.afterDigit;
  state.afterDigit = false;

  // A Western digit travels as an escape; it is written as the Malayalam
  // digit of its value, under the same number rules.  `key` is what the
  // maps look the step up by.
  char digit[2] = {0, 0};
  const char* key = at;
  int32_t escapeTaken = 0;
  if (const char16_t unit = EscapeUnit(at, remaining)) {
    if (IsWesternDigit(unit)) {
      digit[0] = static_cast<char>(kTvrDigitZero + (unit - u'0'));
      key = digit;
      escapeTaken = kEscapeLength;
    } else if (IsLatinLetter(unit)) {
      WriteLatinLetter(unit, afterDigit, piece, state);
      return kEscapeLength;
    }
  }
  // Whether a digit, of either kind, starts at byte `i`.
  auto digitAt = [&](int32_t i) { return i < remaining && DigitAt(at, i, remaining); };

  // Letters.  Number state is left as it is: a letter inside a number
  // (a unit, a suffix) does not end it.
  if (IsLetterCode(first)) {
    if (const SConversionByte2Byte* consonant = consonantCells.FindForward(at)) {
      const int32_t r = consonant->keyLength;
      const unsigned char next = byteAt(r);
      if (!IsVowelCode(next)) {
        // A dead consonant: the halant cell goes in front.
        piece.Push(braille::kHalantCell);
        AppendValue(piece, *consonant);
        return r;
      }
      // The inherent a is not written, unless a vowel follows it (ka + i
      // must not read as ki) or it carries the joiner or the separator.
      const unsigned char after = byteAt(r + 1);
      AppendValue(piece, *consonant);
      if (next == kTvrVowelA && !IsVowelCode(after) && after != kTvrJoiner && after != kTvrSeparator) return r + 1;
      if (const SConversionByte2Byte* vowel = vowelCells.FindForward(at + r)) {
        AppendValue(piece, *vowel);
        return r + vowel->keyLength;
      }
      return r;
    }
    // An independent vowel has the cells of the vowel sign.
    if (const SConversionByte2Byte* vowel = vowelCells.FindForward(at)) {
      AppendValue(piece, *vowel);
      return vowel->keyLength;
    }
  }

  // Number context: a digit starts it, and a byte between two digits keeps
  // it, so that a decimal point or a fraction line inside a number takes its
  // number cell.
  const unsigned char k0 = static_cast<unsigned char>(key[0]);
  state.inNumber = IsDigitCode(k0) || (state.inNumber && digitAt(1));
  if (state.inNumber) {
    if (const SConversionByte2Byte* sign = numberPunctuationCells.FindForward(key)) {
      AppendValue(piece, *sign);
      return sign->keyLength;
    }
  }

  // Symbols: Nemeth cells first when asked, the literary cells for the rest.
  const SConversionByte2Byte* symbol = (options & OptionNemeth) ? nemethCells.FindForward(key) : nullptr;
  if (symbol == nullptr) symbol = symbolCells.FindForward(key);
  if (symbol != nullptr) {
    const unsigned char k = static_cast<unsigned char>(symbol->key[0]);
    if (IsDigitCode(k)) {
      state.afterDigit = true;
      // The number sign before the first digit of a number; after a level
      // indicator digits stand without it.
      if (!state.numberSignActive && !(options & (OptionSubscript | OptionSuperscript))) {
        piece.Push(braille::kNumberSignCell);
        state.numberSignActive = true;
      }
    } else if (!KeepsNumber(k)) {
      state.numberSignActive = false;
    }
    // Two hyphens in a row are a dash, not a range: a digit after them
    // starts a new number.
    if (k == kTvrHyphen) {
      if (state.afterHyphen) state.numberSignActive = false;
      state.afterHyphen = true;
    } else {
      state.afterHyphen = false;
    }
    if (k == kTvrQuote) {
      // The straight quotation mark opens and closes in turn, across words.
      state.quoteOpen = !state.quoteOpen;
      piece.Push(state.quoteOpen ? braille::kOpeningQuoteCell : braille::kClosingQuoteCell);
    } else {
      AppendValue(piece, *symbol);
    }
    return escapeTaken > 0 ? escapeTaken : symbol->keyLength;
  }

  // Control characters are copied in runs; escapes and codes without cells
  // write nothing.
  if (first < 0x20) {
    int32_t n = 0;
    while (n < kMaxControlRun && n < remaining && byteAt(n) != 0 && byteAt(n) < 0x20) piece.Push(at[n++]);
    return n > 0 ? n : 1;
  }
  if (first == kTvrEscape) return remaining < kEscapeLength ? remaining : kEscapeLength;
  return 1;
}

void CTvrCode_Braille::WriteLatinLetter(char16_t letter, bool afterDigit, Piece<char>& piece, WriteState& state) {
  const bool capital = letter <= u'Z';
  const char16_t small = capital ? static_cast<char16_t>(letter + 0x20) : letter;
  if (capital) {
    piece.Push(braille::kCapitalSignCell);
  } else if (afterDigit && small <= u'j') {
    // a..j have the cells of the digits 1..0: right after a digit they
    // would read as more of the number.  (The capital sign ends a number
    // by itself.)
    piece.Push(braille::kLetterSignCell);
  }
  piece.Push(static_cast<char>('A' + (small - u'a')));
  // A letter ends the number: a digit after it takes the number sign again.
  state.numberSignActive = false;
  state.inNumber = false;
  state.afterHyphen = false;
}

}  // namespace tvr
