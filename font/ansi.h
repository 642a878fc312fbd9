// The "ANSI" Malayalam font encoding: one byte per glyph of a Malayalam
// display font, stored in drawing order.
//
// Drawing order differs from the phonetic order of TvrCode: the vowel signs
// e, ē and ai (and the first half of o and ō) are drawn before the consonant
// cluster they follow in speech, and so is the ra sign of a cluster; many
// clusters have ligature glyphs, others a base glyph followed by subjoined
// (post-base) glyphs; chillu letters have glyphs of their own; a dead
// consonant that forms no ligature shows a visible virama.
//
// CTvrCode_ANSI writes TvrCode as glyph bytes (FromTvrCode) and reads glyph
// bytes back into TvrCode (ToTvrCode).  Its four maps hold TvrCode on the key
// side and glyphs on the value side: the writer looks them up forward, the
// reader in reverse.  The fixed tables of the cluster steps and the pairs of
// the maps are data in ansi_tables.cpp.
#ifndef TVR_FONT_ANSI_H
#define TVR_FONT_ANSI_H

#include <cstdint>
#include <cstring>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "font/ansi_fast.h"

namespace tvr {

namespace ansi {

// Pairs of the four maps, in the order they are added (every pair `Both`,
// `Sorted`).
extern const TableView<BytePair> kIndependentVowels;
extern const TableView<BytePair> kVowelSigns;
extern const TableView<BytePair> kSymbols;
extern const TableView<BytePair> kConsonants;

// The visible virama, drawn after a dead consonant that forms no ligature.
extern const unsigned char kViramaGlyph;

// The ra sign: the subjoined form of ra, drawn before the cluster's base.
extern const unsigned char kRaSignGlyph;

// The e and ē vowel signs, drawn before the cluster (two e signs are ai).
extern const unsigned char kESignGlyph;
extern const unsigned char kEeSignGlyph;

// The consonants in the order that numbers their subjoined glyphs: the
// subjoined glyph of kConsonantOrder[i] is kFirstSubjoinedGlyph + i, without
// a gap up to 0xFF.  The subjoined ra is the ra sign.
extern const TableView<unsigned char> kConsonantOrder;
extern const unsigned char kFirstSubjoinedGlyph;

// A code that, followed by the joiner, has a glyph of its own (the chillu
// letters; the anusvara and visarga glyphs serve with or without a joiner).
// `readAsFinal` says whether the glyph reads back as the code plus joiner.
struct FinalForm {
  unsigned char code;
  unsigned char glyph;
  bool readAsFinal;
};
extern const TableView<FinalForm> kFinalForms;

// A consonant that follows a cluster as a sign rather than as a subjoined
// letter, the glyph written for it, and whether it is drawn before the base.
struct SignConsonant {
  unsigned char code;
  unsigned char glyph;
  bool beforeBase;
};
extern const TableView<SignConsonant> kSignConsonants;

// How many leading bytes of a vowel sign's glyphs are drawn before the
// cluster; vowels not listed have none.
struct PreBaseCount {
  unsigned char vowel;
  int32_t bytes;
};
extern const TableView<PreBaseCount> kPreBaseCounts;

// Reading a vowel-sign glyph after the base: the glyph turns the vowel read
// so far (`before`) into `after`.  A glyph with no row for the current vowel
// ends the cluster.
struct VowelSignReading {
  unsigned char glyph;
  unsigned char before;
  unsigned char after;
};
extern const TableView<VowelSignReading> kVowelSignReadings;
// The reader's room for distinct vowel-sign glyphs in kVowelSignReadings
// (ansi_tables.cpp checks that they fit).
constexpr int32_t kMaxVowelSignGlyphs = 8;
// The vowels `before` lie in kVowelColumnBase .. + kVowelColumns - 1
// (checked there too).
constexpr unsigned char kVowelColumnBase = 0x60;
constexpr int32_t kVowelColumns = 0x20;

}  // namespace ansi

// TvrCode <-> "ANSI" glyph bytes.
class CTvrCode_ANSI {
 public:
  // What the reader carries from one step to the next.
  struct ReadState {
    bool afterVirama = false;  // the previous step ended with a visible virama
  };

  // Fills the four maps.
  CTvrCode_ANSI();

  // TvrCode (zero-terminated; `length` -1 or not less than the text's length
  // means all of it) to glyph bytes in drawing order, into `output` of
  // `capacity` bytes, terminator included.  Writes whole steps only; returns
  // the number of input bytes consumed.
  int32_t FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // One writing step at `input`: an independent vowel, a cluster, a symbol,
  // a control run, an escape, or one byte without a glyph (dropped).
  // Returns the bytes consumed (at least 1 while input remains).
  int32_t ConvertUnitFromTvrCode(const char* input, Piece<char>& piece) const;

  // One consonant cluster with its signs and vowel, in drawing order.
  // Returns the bytes consumed, or 0 (and writes nothing) when `input` does
  // not begin with a consonant.
  int32_t ClusterFromTvrCode(const char* input, Piece<char>& piece) const;

  // Glyph bytes (zero-terminated, `length` as above) to TvrCode in phonetic
  // order, into `output` of `capacity` bytes, terminator included.  Returns
  // the number of input bytes consumed.
  int32_t ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // One reading step at `input`; reads and updates the state.
  int32_t ConvertUnitToTvrCode(const char* input, Piece<char>& piece, ReadState& state) const;

  // One glyph cluster: pre-base signs, base, subjoined glyphs, vowel signs
  // and virama.  Returns the bytes consumed, or 0 (and writes nothing) when
  // `input` does not begin with a cluster; `endsWithVirama` says whether it
  // ended with a visible virama.
  int32_t ClusterToTvrCode(const char* input, Piece<char>& piece, bool& endsWithVirama) const;

  // The steps under the names every converter gives them.
  // The reading step with its fast paths: a glyph cluster of one or two
  // bytes (a pre-base sign and a base among them), by the tables built
  // from ConvertUnitToTvrCode, and a step of one byte after a visible
  // virama (each entry marks whether its step ends with one).
  int32_t ReadStep(const char* input, Piece<char>& piece, ReadState& state) const {
    return ReadPaths() ? ReadStepWithPaths(input, piece, state) : ConvertUnitToTvrCode(input, piece, state);
  }
  // The same once the tables are known to be built.
  int32_t ReadStepWithPaths(const char* input, Piece<char>& piece, ReadState& state) const {
    int32_t consumed;
    if (const StepEntry<char>* e = ReadHit(input, consumed, state)) {
      std::memcpy(piece.units + piece.length, e->units, sizeof e->units);
      piece.length += e->length;
      state.afterVirama = e->mark != 0;
      return consumed;
    }
    return ConvertUnitToTvrCode(input, piece, state);
  }
  // The entry of the reader's tables (built) that takes the step at
  // `input` in `state`, and in `consumed` the bytes it takes; null where
  // none does.  After a visible virama only steps of one byte are taken.
  const StepEntry<char>* ReadHit(const char* input, int32_t& consumed, const ReadState& state) const {
    if (state.afterVirama) {
      consumed = 1;
      return readCodesAfterVirama_.Hit(input);
    }
    if (const StepEntry<char>* e = readPairs_.Hit(input)) return consumed = 2, e;
    if (const StepEntry<char>* e = readPreBase_.Hit(input)) return consumed = 2, e;
    if (const StepEntry<char>* e = readCodes_.Hit(input)) return consumed = 1, e;
    consumed = 0;
    return nullptr;
  }
  const CodePairStepTable<char>& ReadPairTable() const { return ReadPaths(), readPairs_; }
  const CodePairStepTable<char>& ReadPreBaseTable() const { return ReadPaths(), readPreBase_; }
  const CodeStepTable<char>& ReadCodeTable() const { return ReadPaths(), readCodes_; }
  const CodeStepTable<char>& ReadCodeAfterViramaTable() const { return ReadPaths(), readCodesAfterVirama_; }
  // The writing step with its fast paths: the syllable of a consonant and
  // its vowel, the step that takes one code, and the syllable of two
  // consonants and a vowel (font/ansi_fast.h), by the tables built from
  // ConvertUnitFromTvrCode (core/code_step_table.h).
  // An escape goes straight to the general step's escape rule where no key
  // of the maps it tries first starts with the escape code (no table holds
  // a step at one).
  int32_t WriteStep(const char* input, Piece<char>& piece) const {
    return WritePaths() ? WriteStepWithPaths(input, piece) : GeneralWriteStep(input, piece);
  }
  // The same once the tables are known to be built.
  int32_t WriteStepWithPaths(const char* input, Piece<char>& piece) const {
    int32_t consumed;
    if (const StepEntry<char>* e = WriteHit(input, consumed)) {
      std::memcpy(piece.units + piece.length, e->units, sizeof e->units);
      piece.length += e->length;
      return consumed;
    }
    return GeneralWriteStep(input, piece);
  }
  // The writing step without the tables (the escape rule taken at once
  // where it may be): what the tables' entries stand in for.
  int32_t GeneralWriteStep(const char* input, Piece<char>& piece) const {
    if (static_cast<unsigned char>(input[0]) == 0xFF && escapesApart_) return EscapeFromTvrCode(input, piece);
    return ConvertUnitFromTvrCode(input, piece);
  }
  // The entry of the writer's tables (built) that takes the step at
  // `input`, and in `consumed` the codes it takes; null where none does.
  // No table has an entry at the escape code.  (Probing all three at once
  // and choosing by a look-up halves the mispredicted branches but costs
  // more instructions than it saves.)
  const StepEntry<char>* WriteHit(const char* input, int32_t& consumed) const {
    if (const StepEntry<char>* e = writePairs_.Hit(input)) return consumed = 2, e;
    if (const StepEntry<char>* e = writeCodes_.Hit(input)) return consumed = 1, e;
    if (const StepEntry<char>* e = writeSyllables_.Hit(input)) return consumed = 3, e;
    consumed = 0;
    return nullptr;
  }
  const ansi::SyllableTable& WriteSyllableTable() const { return WritePaths(), writeSyllables_; }
  const CodePairStepTable<char>& WritePairTable() const { return WritePaths(), writePairs_; }
  const CodeStepTable<char>& WriteCodeTable() const { return WritePaths(), writeCodes_; }

  // The general step's rule for an escape (0xFF and four digits): the
  // unit as one byte where it fits one, else "?".
  static int32_t EscapeFromTvrCode(const char* input, Piece<char>& piece) {
    const char16_t unit = ReadEscapeUnit(input);
    piece.Push(unit >= 1 && unit <= 0xFF ? static_cast<char>(unit) : '?');
    return kEscapeLength;
  }

  const CByte2ByteMap& IndependentVowels() const { return independentVowels; }
  const CByte2ByteMap& VowelSigns() const { return vowelSigns; }
  const CByte2ByteMap& Symbols() const { return symbols; }
  const CByte2ByteMap& Consonants() const { return consonants; }

 private:
  CByte2ByteMap independentVowels;
  CByte2ByteMap vowelSigns;  // used by the writer only
  CByte2ByteMap symbols;
  CByte2ByteMap consonants;

  // The fast paths of each direction, built from its general step on the
  // first step that wants them: whether they are there.
  bool WritePaths() const { return writeFast_.Use([this] { BuildWritePaths(); }); }
  bool ReadPaths() const { return readFast_.Use([this] { BuildReadPaths(); }); }
  void BuildWritePaths() const;
  void BuildReadPaths() const;
  BuiltOnFirstUse writeFast_, readFast_;
  mutable CodePairStepTable<char> writePairs_;
  mutable CodeStepTable<char> writeCodes_;
  mutable ansi::SyllableTable writeSyllables_;  // two consonants and a vowel
  mutable CodePairStepTable<char> readPairs_;
  mutable CodePairStepTable<char> readPreBase_;  // a pre-base sign and the base
  mutable CodeStepTable<char> readCodes_;
  mutable CodeStepTable<char> readCodesAfterVirama_;  // the step after a visible virama
  bool escapesApart_ = false;  // no key of the writer's maps starts with 0xFF

  // The writer's code classes, derived from the fixed tables by the
  // constructor: a code's final form (with the joiner) and its sign as a
  // consonant after a cluster, or null; a vowel's leading bytes drawn
  // before the cluster.
  const ansi::FinalForm* finalFormOfCode_[256] = {};
  const ansi::SignConsonant* signOfCode_[256] = {};
  uint8_t preBaseBytes_[256] = {};

  // The reader's glyph classes, derived from the fixed tables above by the
  // constructor so that each is one look-up per glyph byte rather than a
  // scan of its table.
  // The final form a glyph reads back as (only those `readAsFinal`), or null.
  const ansi::FinalForm* finalFormOfGlyph_[256] = {};
  // A vowel-sign glyph's row in vowelAfterSign_ (0: not a vowel-sign glyph).
  unsigned char vowelSignRow_[256] = {};
  // Row r, column `before` - kVowelColumnBase: the vowel after the sign, or 0
  // (kNoVowel) when the sign cannot follow that vowel.  Row 0 stays empty.
  static constexpr unsigned char kVowelColumnBase = ansi::kVowelColumnBase;
  static constexpr int32_t kVowelColumns = ansi::kVowelColumns;
  unsigned char vowelAfterSign_[ansi::kMaxVowelSignGlyphs + 1][kVowelColumns] = {};
};

}  // namespace tvr

#endif  // TVR_FONT_ANSI_H
