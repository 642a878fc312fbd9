// CTvrCode_Braille: TvrCode to six-dot Braille, written as North American
// Braille ASCII (one output byte per cell).  Letters follow Bharati Braille;
// digits take the number sign, or Nemeth cells when asked; a level indicator
// may stand before every word.  Braille is written only, never read.
//
// Western digits and Latin letters, which reach TvrCode as escapes, are
// written too: a digit as the Malayalam digit of the same value, a letter
// as English Braille writes it.  Other escapes leave no cell.
//
// Three options steer a conversion (core/options.h):
//   nemeth       digits and mathematical signs in Nemeth code
//   subscript    the subscript indicator before every word
//   superscript  the superscript indicator before every word
//                (subscript wins when both are set)
#ifndef TVR_BRAILLE_BRAILLE_H
#define TVR_BRAILLE_BRAILLE_H

#include <cstdint>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/step_loop.h"

namespace tvr {

// The cell tables (data in braille_tables.cpp).  Every output byte is one
// six-dot cell in North American Braille ASCII.
namespace braille {

// Pairs of TvrCode key and cells (nullptr = the key writes no cell).
extern const TableView<BytePair> kVowelCells;              // vowel letters and signs
extern const TableView<BytePair> kConsonantCells;          // consonants, two clusters, nukta letters
extern const TableView<BytePair> kSymbolCells;             // digits, signs, punctuation (literary)
extern const TableView<BytePair> kNemethCells;             // digits and mathematical signs (Nemeth)
extern const TableView<BytePair> kNumberPunctuationCells;  // full stop and solidus inside a number

// Cells the writer puts in by rule rather than by lookup.
extern const char kHalantCell;            // before a dead consonant
extern const char kNumberSignCell;        // before the first digit of a number
extern const char kSubscriptIndicator;    // before every word, subscript level
extern const char kSuperscriptIndicator;  // before every word, superscript level
extern const char kOpeningQuoteCell;      // a quotation mark that opens
extern const char kClosingQuoteCell;      // a quotation mark that closes
extern const char kCapitalSignCell;       // before a Latin capital letter
extern const char kLetterSignCell;        // before a Latin letter a..j right after a digit

}  // namespace braille

struct ConversionOptions;

class CTvrCode_Braille {
 public:
  enum Option : uint16_t { OptionNemeth = 0x1, OptionSubscript = 0x2, OptionSuperscript = 0x4 };

  // The maps start empty; Fill() fills them when the library initialises.
  CTvrCode_Braille() = default;

  // Fills the five cell maps.  A second call changes nothing.
  void Fill();

  // Converts `tvrcode` (zero-terminated, converted whole) into Braille ASCII
  // in `output`, which holds `capacity` bytes, terminator included.  The text
  // is split into words at space, tab, carriage return and line feed; each
  // word is converted with its separator, and only whole words are written:
  // the output ends before the first word whose cells do not fit with the
  // terminator.  Words of any length are converted whole.  With `capacity`
  // 0 or no output nothing is written; otherwise the output is always
  // terminated.
  void FromTvrCode(const ConversionOptions& options, const char* tvrcode, char* output, int32_t capacity) const;

  // What a conversion carries from one step to the next.
  struct WriteState {
    uint16_t options = 0;
    bool quoteOpen = false;         // a quotation mark is open, across words
    bool atWordStart = true;        // the next step starts a word
    // Per-word state.
    bool numberSignActive = false;  // the number sign is written for this number
    bool inNumber = false;          // a digit came last, or a byte between digits
    bool afterHyphen = false;       // the symbol before was a hyphen-minus
    bool afterDigit = false;        // the step before wrote a digit
  };

  // The state a conversion with `options` starts in.
  static WriteState Start(const ConversionOptions& options);

  // Whether a byte ends a word (space, tab, carriage return, line feed).
  static bool IsWordSeparator(unsigned char b);

  // One step at `at` for the stream stages, with `remaining` bytes (>= 1)
  // up to and including the next separator, or as many as the step may
  // look at when none is that near: a word's level indicator when the step
  // starts a word, then its cells.  Returns the bytes consumed.
  int32_t WriteStep(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state) const;

  // WriteStep over a text: `remaining` is found here, from the `limit`
  // bytes (>= 1) the step may look at.  `clear` carries from step to step
  // (start at 0): how many bytes from `at` on are known to hold no
  // separator, so that a long word is scanned once, not once per step.
  int32_t WriteStepInText(const char* at, int32_t limit, Piece<char>& piece, WriteState& state, int32_t& clear) const;

  // At the end of the text: the level indicator of the empty word that
  // follows a final separator (or makes up an empty text).
  static void Finish(WriteState& state, Piece<char>& piece);

  // One step at `at`, with `remaining` bytes of the word left (>= 1): writes
  // its cells into `piece` and returns the bytes consumed (1..remaining).
  // A letter goes by the tables built from the general step where the word
  // runs on past what they decide by, an escape that writes no cell by the
  // general step's rule for it.
  int32_t ConvertUnitFromTvrCode(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state) const;
  // The same step without its fast paths.
  int32_t GeneralUnitFromTvrCode(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state) const;
  const CodePairStepTable<char>& WritePairTable() const { return FastPaths(), writePairs_; }
  const CodeStepTable<char>& WriteCodeTable() const { return FastPaths(), writeCodes_; }
  // Whether the step at `b` as the last byte of a word goes by its fast path.
  bool TakesLastByte(unsigned char b) const { return FastPaths() && lastByteSteps_[b].taken; }

  // Read-only views of the maps.
  const CByte2ByteMap& VowelCells() const { return vowelCells; }
  const CByte2ByteMap& ConsonantCells() const { return consonantCells; }
  const CByte2ByteMap& SymbolCells() const { return symbolCells; }
  const CByte2ByteMap& NumberPunctuationCells() const { return numberPunctuationCells; }
  const CByte2ByteMap& NemethCells() const { return nemethCells; }

 private:
  // WriteStepInText, WriteStep and ConvertUnitFromTvrCode with `fast`,
  // whether the fast paths are there, asked by the caller (once a text in
  // the whole-text loop).
  int32_t StepInText(const char* at, int32_t limit, Piece<char>& piece, WriteState& state, int32_t& clear,
                     bool fast) const;
  int32_t Step(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state, bool fast) const;
  int32_t Unit(const char* at, int32_t remaining, Piece<char>& piece, WriteState& state, bool fast) const;

  // A word starts: its number state is new.  Returns its level indicator,
  // or 0 for none.
  static char StartWord(WriteState& state);

  // The cells of the Latin letter `letter` (a..z, A..Z).
  static void WriteLatinLetter(char16_t letter, bool afterDigit, Piece<char>& piece, WriteState& state);

  CByte2ByteMap vowelCells;
  CByte2ByteMap consonantCells;
  CByte2ByteMap symbolCells;
  CByte2ByteMap numberPunctuationCells;
  CByte2ByteMap nemethCells;

  // The letters' fast paths: a consonant with its vowel, and the steps that
  // take one code, built from the general step on the first step after
  // Fill that wants them (BuildFastPaths): whether they are there.
  bool FastPaths() const { return fast_.Use([this] { BuildFastPaths(); }); }
  void BuildFastPaths() const;
  BuiltOnFirstUse fast_;
  mutable CodePairStepTable<char> writePairs_;
  mutable CodeStepTable<char> writeCodes_;
  // The step at the last byte of a word (`remaining` 1: a separator, or the
  // text's last byte), where the general step takes the byte alone and
  // writes the same cells in every state, leaving each flag of the state
  // as it was (`keep`), set or cleared (`set`), the options as they were.
  // Built with the fast paths, probed in every state.
  struct LastByteStep {
    char cells[8];
    uint8_t length;
    uint8_t keep, set;  // the flags by StateBits
    bool taken;
    // The same over the state's bytes: the state after is (its bytes &
    // keepBytes) | setBytes.
    uint64_t keepBytes, setBytes;
  };
  mutable LastByteStep lastByteSteps_[256] = {};
  static uint8_t StateBits(const WriteState& state);
  static void SetStateBits(uint8_t bits, WriteState& state);
  bool escapesApart_ = false;  // no key of the symbol maps starts with 0xFF (Fill)
};

}  // namespace tvr

#endif  // TVR_BRAILLE_BRAILLE_H
