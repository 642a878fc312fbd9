// The "ANSI" font converter's steps: TvrCode syllables to glyphs in drawing
// order and glyph clusters back to TvrCode in phonetic order.  Its data is
// in ansi_tables.cpp.
#include "font/ansi.h"

#include <vector>

#include "core/tvrcode.h"

namespace tvr {
namespace {

using ansi::kRaSignGlyph;
using ansi::kViramaGlyph;

// "No vowel" while reading: the cluster is dead.
constexpr unsigned char kNoVowel = 0;
constexpr unsigned char kVowelE = 0x70;
constexpr unsigned char kVowelEe = 0x71;
constexpr unsigned char kVowelAi = 0x72;

unsigned char Byte(const char* s, int32_t i) { return static_cast<unsigned char>(s[i]); }

void PushByte(Piece<char>& piece, unsigned char b) { piece.Push(static_cast<char>(b)); }

bool IsSubjoinedGlyph(unsigned char b) { return b >= ansi::kFirstSubjoinedGlyph && b != kRaSignGlyph; }

unsigned char SubjoinedConsonant(unsigned char glyph) {
  return ansi::kConsonantOrder[glyph - ansi::kFirstSubjoinedGlyph];
}

void AppendValue(Piece<char>& piece, const SConversionByte2Byte& record) {
  piece.Append(record.value, record.valueLength);
}

}  // namespace

CTvrCode_ANSI::CTvrCode_ANSI() {
  independentVowels.AddPairs(ansi::kIndependentVowels);
  vowelSigns.AddPairs(ansi::kVowelSigns);
  symbols.AddPairs(ansi::kSymbols);
  consonants.AddPairs(ansi::kConsonants);

  // The writer's code classes, first row of each table winning.
  for (std::size_t i = ansi::kFinalForms.size; i-- > 0;) finalFormOfCode_[ansi::kFinalForms[i].code] = &ansi::kFinalForms[i];
  for (std::size_t i = ansi::kSignConsonants.size; i-- > 0;)
    signOfCode_[ansi::kSignConsonants[i].code] = &ansi::kSignConsonants[i];
  for (std::size_t i = ansi::kPreBaseCounts.size; i-- > 0;)
    preBaseBytes_[ansi::kPreBaseCounts[i].vowel] = static_cast<uint8_t>(ansi::kPreBaseCounts[i].bytes);

  // The reader's glyph classes.  Only the chillu glyphs read back as code +
  // joiner.  Reverse order, so that where rows overlap the first one listed
  // wins, as in a scan of the table.
  for (std::size_t i = ansi::kFinalForms.size; i-- > 0;)
    if (ansi::kFinalForms[i].readAsFinal) finalFormOfGlyph_[ansi::kFinalForms[i].glyph] = &ansi::kFinalForms[i];
  unsigned char rows = 0;
  for (std::size_t i = ansi::kVowelSignReadings.size; i-- > 0;) {
    const ansi::VowelSignReading& r = ansi::kVowelSignReadings[i];
    if (vowelSignRow_[r.glyph] == 0) vowelSignRow_[r.glyph] = ++rows;
    // Every `before` is a vowel code, inside the columns (checked where
    // the table is defined).
    vowelAfterSign_[vowelSignRow_[r.glyph]][r.before - kVowelColumnBase] = r.after;
  }

  // Whether an escape's step may skip the maps the general step tries
  // before its escape rule.
  escapesApart_ = true;
  for (const CByte2ByteMap* m : {&independentVowels, &consonants, &symbols})
    for (const SConversionByte2Byte& r : m->ForwardRecords())
      if (r.keyLength > 0 && Byte(r.key, 0) == kTvrEscape) escapesApart_ = false;
}

void CTvrCode_ANSI::BuildWritePaths() const {
  // The writer's fast paths.  A step that takes two codes is a consonant
  // with its vowel sign or its joiner: it reads the signs and the vowel at
  // the second code and the joiner of a half-u at the third, so three codes
  // decide it where the maps are decided by them.  A step that takes one
  // code reads the second at most.
  KeyIndex<char> atStart, vowels;
  for (const CByte2ByteMap* m : {&independentVowels, &consonants, &symbols}) atStart.Add(*m);
  atStart.Sort();
  vowels.Add(vowelSigns);
  vowels.Sort();
  // What the signs decide from the second code on is the same whatever the
  // first: asked once for every table below, by one code and by two.
  bool signsByOne[256];
  std::vector<bool> signsByTwo(256 * 256);
  for (unsigned b1 = 0; b1 < 256; ++b1) {
    signsByOne[b1] = vowels.Decided({static_cast<char>(b1)});
    for (unsigned b2 = 0; b2 < 256; ++b2)
      signsByTwo[b1 * 256 + b2] = vowels.Decided({static_cast<char>(b1), static_cast<char>(b2)});
  }
  auto signs = [&](char b1, char b2) {
    const unsigned u1 = static_cast<unsigned char>(b1), u2 = static_cast<unsigned char>(b2);
    return signsByTwo[u1 * 256 + u2] && signsByOne[u2];
  };
  DecidedByThree atStartByThree(atStart);
  auto general = [this](const char* at, Piece<char>& piece) { return ConvertUnitFromTvrCode(at, piece); };
  writePairs_.Build([](unsigned char b) { return IsConsonantCode(b); },
                    [](unsigned char b) { return IsVowelCode(b) || b == kTvrJoiner; }, general,
                    [&](char b0, char b1, char b2) { return signs(b1, b2) && atStartByThree(b0, b1, b2); });
  writeCodes_.Build(general, [&](char b0, char b1) {
    return signsByOne[static_cast<unsigned char>(b1)] && atStart.Decided({b0, b1});
  });
  // Two consonants and a vowel: the signs are read at the second and third
  // codes, the vowel at the third.
  writeSyllables_.Build(general, [&](char b0, char b1, char b2) { return signs(b1, b2) && atStartByThree(b0, b1, b2); });
}

void CTvrCode_ANSI::BuildReadPaths() const {
  // The reader's fast paths: a cluster whose first byte is its base (or a glyph that
  // is no cluster) looks the maps up at its position only and reads one
  // byte past its end, so two bytes decide a step that takes one, three a
  // step that takes two (the base and its vowel sign or virama).  Pre-base
  // signs are not taken: a cluster they start looks further.  The steps
  // are probed where no visible virama came before; each entry marks
  // whether its step ends with one (the state the next step reads).
  KeyIndex<char> glyphs;
  for (const CByte2ByteMap* m : {&independentVowels, &consonants, &symbols}) glyphs.Add(*m, true);
  glyphs.Sort();
  bool endsWithVirama = false;
  auto virama = [&endsWithVirama] { return static_cast<uint8_t>(endsWithVirama); };
  // The general step in a state, noting whether it ends with a visible
  // virama; `cluster` leaves out the steps a pre-base sign starts.
  auto probe = [this, &endsWithVirama](const char* at, Piece<char>& piece, bool afterVirama, bool cluster) -> int32_t {
    const unsigned char b = Byte(at, 0);
    if (cluster && (b == kRaSignGlyph || b == ansi::kESignGlyph || b == ansi::kEeSignGlyph)) return 0;
    ReadState state;
    state.afterVirama = afterVirama;
    const int32_t n = ConvertUnitToTvrCode(at, piece, state);
    endsWithVirama = state.afterVirama;
    return n;
  };
  auto read = [&probe](const char* at, Piece<char>& piece) { return probe(at, piece, false, true); };
  bool base[256] = {};  // the glyphs a cluster's base starts with
  for (const SConversionByte2Byte& r : consonants.ReverseRecords())
    if (r.keyLength > 0) base[Byte(r.key, 0)] = true;
  readPairs_.Build([this, &base](unsigned char b) { return base[b] || finalFormOfGlyph_[b] != nullptr; },
                   [this](unsigned char b) { return b == kViramaGlyph || vowelSignRow_[b] != 0; }, read,
                   DecidedByThree(glyphs), virama);
  readCodes_.Build(read, [&glyphs](char b0, char b1) { return glyphs.Decided({b0, b1}); }, virama);
  // The steps of one byte after a visible virama: a letter takes the
  // separator in front, anything else reads as it would otherwise.
  auto afterVirama = [&probe](const char* at, Piece<char>& piece) { return probe(at, piece, true, true); };
  readCodesAfterVirama_.Build(afterVirama, [&glyphs](char b0, char b1) { return glyphs.Decided({b0, b1}); }, virama);

  // A pre-base sign (the e, ē or ra sign) and the base after it: the base
  // is looked up at the second byte, and the step reads the third, so three
  // bytes decide it where the consonants are decided by the two from the
  // base on.
  KeyIndex<char> bases;
  bases.Add(consonants, true);
  bases.Sort();
  auto preBase = [&probe](const char* at, Piece<char>& piece) { return probe(at, piece, false, false); };
  readPreBase_.Build([](unsigned char b) { return b == kRaSignGlyph || b == ansi::kESignGlyph || b == ansi::kEeSignGlyph; },
                     [&base](unsigned char b) { return base[b]; }, preBase,
                     [&, glyphsByThree = DecidedByThree(glyphs)](char b0, char b1, char b2) mutable {
                       return bases.Decided({b1, b2}) && bases.Decided({b2}) && glyphsByThree(b0, b1, b2);
                     },
                     virama);
}

// ---- Writing: TvrCode to glyphs ----

int32_t CTvrCode_ANSI::FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  auto general = [this](const char* at, Piece<char>& piece) { return GeneralWriteStep(at, piece); };
  if (!WritePaths()) return RunSteps(input, length, output, capacity, general);
  // The tables asked once for the text, not once a step.
  return RunSteps(input, length, output, capacity,
                  [this](const char* at, Piece<char>& piece) { return WriteStepWithPaths(at, piece); });
}

int32_t CTvrCode_ANSI::ConvertUnitFromTvrCode(const char* input, Piece<char>& piece) const {
  // A vowel code at the start of a step follows no consonant: the letter.
  if (const SConversionByte2Byte* vowel = independentVowels.FindForward(input)) {
    AppendValue(piece, *vowel);
    return vowel->keyLength;
  }
  if (const int32_t consumed = ClusterFromTvrCode(input, piece)) return consumed;
  if (const SConversionByte2Byte* symbol = symbols.FindForward(input)) {
    AppendValue(piece, *symbol);
    return symbol->keyLength;
  }
  const unsigned char b = Byte(input, 0);
  if (b < 0x20) return CopyControlRun(input, piece);
  // A character with no TvrCode code: the font can carry it only as a
  // single byte.
  if (b == kTvrEscape) return EscapeFromTvrCode(input, piece);
  return 1;  // a code the font has no glyph for
}

int32_t CTvrCode_ANSI::ClusterFromTvrCode(const char* input, Piece<char>& piece) const {
  const SConversionByte2Byte* cluster = consonants.FindForward(input);
  if (cluster == nullptr) return 0;
  int32_t pos = cluster->keyLength;

  // A chillu: the dead consonant with the joiner has a glyph of its own.
  if (pos == 1 && Byte(input, 1) == kTvrJoiner) {
    if (const ansi::FinalForm* final = finalFormOfCode_[Byte(input, 0)]) {
      PushByte(piece, final->glyph);
      return 2;
    }
  }

  // The cluster's glyphs: its ligature or base-and-subjoined glyphs, with the
  // signs of ya, ṟa, la, ḷa and va after them.  The ra sign goes before the
  // base; several ra signs all stand before it.  A cluster takes
  // signs only while it is shorter than four codes.
  unsigned char glyphs[8];
  int32_t glyphCount = 0;
  for (int32_t i = 0; i < cluster->valueLength; ++i) glyphs[glyphCount++] = Byte(cluster->value, i);
  int32_t raSigns = 0;
  while (pos < 4) {
    const ansi::SignConsonant* sign = signOfCode_[Byte(input, pos)];
    if (sign == nullptr) break;
    if (sign->beforeBase)
      ++raSigns;
    else
      glyphs[glyphCount++] = sign->glyph;
    ++pos;
  }

  const SConversionByte2Byte* vowel = vowelSigns.FindForward(input + pos);
  if (vowel == nullptr) {
    // No vowel follows: a dead cluster shows the virama.
    for (int32_t i = 0; i < raSigns; ++i) PushByte(piece, kRaSignGlyph);
    piece.Append(glyphs, glyphCount);
    PushByte(piece, kViramaGlyph);
    return pos;
  }

  // The vowel sign's leading part is drawn before the cluster (and before its
  // ra sign), the rest after it.
  const unsigned char vowelCode = Byte(input, pos);
  const int32_t preBase = preBaseBytes_[vowelCode];
  piece.Append(vowel->value, preBase);
  for (int32_t i = 0; i < raSigns; ++i) PushByte(piece, kRaSignGlyph);
  piece.Append(glyphs, glyphCount);
  piece.Append(vowel->value + preBase, vowel->valueLength - preBase);
  pos += vowel->keyLength;

  // The half-u (u + joiner): the u sign with the virama over it.
  if (vowelCode == kTvrVowelU && Byte(input, pos) == kTvrJoiner) {
    PushByte(piece, kViramaGlyph);
    ++pos;
  }
  return pos;
}

// ---- Reading: glyphs to TvrCode ----

int32_t CTvrCode_ANSI::ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  ReadState state;
  auto general = [this, &state](const char* at, Piece<char>& piece) { return ConvertUnitToTvrCode(at, piece, state); };
  if (!ReadPaths()) return RunSteps(input, length, output, capacity, general);
  // The tables asked once for the text, not once a step.
  return RunSteps(input, length, output, capacity,
                  [this, &state](const char* at, Piece<char>& piece) { return ReadStepWithPaths(at, piece, state); });
}

int32_t CTvrCode_ANSI::ConvertUnitToTvrCode(const char* input, Piece<char>& piece, ReadState& state) const {
  bool endsWithVirama = false;
  int32_t consumed = 0;
  bool letter = true;
  if (const SConversionByte2Byte* vowel = independentVowels.FindReverse(input)) {
    AppendValue(piece, *vowel);
    consumed = vowel->keyLength;
  } else if ((consumed = ClusterToTvrCode(input, piece, endsWithVirama)) == 0) {
    letter = false;
    const unsigned char b = Byte(input, 0);
    if (const SConversionByte2Byte* symbol = symbols.FindReverse(input)) {
      AppendValue(piece, *symbol);
      consumed = symbol->keyLength;
    } else if (b < 0x20) {
      consumed = CopyControlRun(input, piece);
    } else if (b < 0x80) {
      // A printable byte the font gives no Malayalam meaning: keep it as the
      // character it is.
      WriteEscape(b, piece.units + piece.length);
      piece.length += kEscapeLength;
      consumed = 1;
    } else {
      consumed = 1;  // an unknown glyph
    }
  }

  // After a visible virama a letter would join the dead consonant in
  // TvrCode; the separator keeps the virama visible.
  if (letter && state.afterVirama) {
    for (int32_t i = piece.length; i > 0; --i) piece.units[i] = piece.units[i - 1];
    piece.units[0] = static_cast<char>(kTvrSeparator);
    ++piece.length;
  }
  state.afterVirama = endsWithVirama;
  return consumed;
}

int32_t CTvrCode_ANSI::ClusterToTvrCode(const char* input, Piece<char>& piece, bool& endsWithVirama) const {
  char consonantRun[16];  // CS: the base's consonants, then subjoined ones
  int32_t consonantLength = 0;
  int32_t raSigns = 0;  // RS: the ra signs read before the base
  unsigned char vowel = kNoVowel;
  bool baseFound = false;
  bool finalForm = false;
  bool halfU = false;
  int32_t added = 0;  // consonants added by ra signs and subjoined glyphs
  int32_t trailing = -1;  // where in CS the subjoined ya, va and ṟa at its end begin
  int32_t pos = 0;

  while (Byte(input, pos) != 0 && added < 4) {
    const unsigned char b = Byte(input, pos);
    if (!baseFound) {
      if (const SConversionByte2Byte* base = consonants.FindReverse(input + pos)) {
        for (int32_t i = 0; i < base->valueLength; ++i) consonantRun[i] = base->value[i];
        consonantLength = base->valueLength;
        if (vowel == kNoVowel) vowel = kTvrVowelA;
        pos += base->keyLength;
        baseFound = true;
      } else if (const ansi::FinalForm* final = finalFormOfGlyph_[b]) {
        consonantRun[consonantLength++] = static_cast<char>(final->code);
        baseFound = true;
        finalForm = true;
        ++pos;
      } else if (b == kRaSignGlyph) {
        ++raSigns;
        ++added;
        ++pos;
      } else if (b == ansi::kESignGlyph && (vowel == kNoVowel || vowel == kVowelE)) {
        // The e sign, drawn before the base; a second one makes ai.
        vowel = vowel == kNoVowel ? kVowelE : kVowelAi;
        ++pos;
      } else if (b == ansi::kEeSignGlyph && vowel == kNoVowel) {
        vowel = kVowelEe;  // the ē sign, drawn before the base
        ++pos;
      } else {
        break;
      }
    } else {
      if (b == kViramaGlyph) {
        // The virama kills the vowel, except over the u sign: the half-u.
        if (vowel == kTvrVowelU)
          halfU = true;
        else
          vowel = kNoVowel;
        ++pos;
        break;
      }
      if (const unsigned char row = vowelSignRow_[b]) {
        // The vowel this sign makes of the one read so far; none ends the
        // cluster (as does a vowel outside the columns, which no row has).
        const unsigned column = static_cast<unsigned>(vowel - kVowelColumnBase);
        const unsigned char next = column < kVowelColumns ? vowelAfterSign_[row][column] : kNoVowel;
        if (next == kNoVowel) break;
        vowel = next;
        ++pos;
      } else if (IsSubjoinedGlyph(b)) {
        const unsigned char c = SubjoinedConsonant(b);
        if (c != kTvrYa && c != kTvrVa && c != kTvrRra)
          trailing = -1;
        else if (trailing < 0)
          trailing = consonantLength;
        consonantRun[consonantLength++] = static_cast<char>(c);
        ++added;
        ++pos;
      } else {
        break;
      }
    }
  }
  if (!baseFound) return 0;

  // Phonetic order: the consonants, the ra of the ra signs, the vowel.  The
  // ra stands before the signs of ya, va and ṟa that end the cluster:
  // Malayalam writes consonant + ra + ya (ത്ര്യ) and never ya + ra.  Text from other
  // writers also draws ṟa with the ra sign; Malayalam writes ṟa doubled
  // (റ്റ) and never ra doubled or ṟa + ra (റ്ര), so two ra signs, or one on
  // a lone ṟa, are ṟa.
  const int32_t raAt = trailing >= 0 && raSigns > 0 ? trailing : consonantLength;
  const bool rra = raSigns >= 2 || (raSigns == 1 && consonantLength == 1 && Byte(consonantRun, 0) == kTvrRra);
  piece.Append(consonantRun, raAt);
  for (int32_t i = 0; i < raSigns; ++i) PushByte(piece, rra ? kTvrRra : kTvrRa);
  piece.Append(consonantRun + raAt, consonantLength - raAt);
  if (vowel != kNoVowel) {
    PushByte(piece, vowel);
    if (halfU) PushByte(piece, kTvrJoiner);
  } else if (finalForm) {
    PushByte(piece, kTvrJoiner);
  } else {
    endsWithVirama = true;
  }
  return pos;
}

}  // namespace tvr
