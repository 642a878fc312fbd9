// Steps of the Unicode converter.
#include "unicode/unicode.h"

#include <cstring>

#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {
namespace {

// The samvruthokaram, the half-u: Unicode spells it as the u sign (or the
// letter u) followed by the virama.  After the u just read (`vowel`), a
// virama at `at` is read as the joiner that makes the half-u; returns the
// units taken.  The u + zero width joiner spelling reads as the half-u
// through the symbols.
template <class Script>
int32_t ReadHalfU(const Script& script, const SConversionByte2Word& vowel, const char16_t* at, Piece<char>& piece) {
  if (vowel.bytesLength != 1 || static_cast<unsigned char>(vowel.bytes[0]) != kTvrVowelU || *at != script.Virama())
    return 0;
  piece.Push(static_cast<char>(kTvrJoiner));
  return 1;
}

// Writing the u (`v`, its spelling already in `piece`): when the joiner of
// the half-u follows at `at`, the virama goes after the u and the joiner is
// taken.  Returns the bytes taken.
template <class Script>
int32_t WriteHalfU(const Script& script, unsigned char v, const char* at, Piece<char16_t>& piece) {
  if (v != kTvrVowelU || static_cast<unsigned char>(*at) != kTvrJoiner) return 0;
  piece.Push(script.Virama());
  return 1;
}

// RunSteps (core/step_loop.h) with the fast path inlined: while more than
// kMaxPiece units are free and two units follow the step's first,
// `fast(at, out)` writes the step's padded piece
// straight to `out` and gives {consumed, length}, or consumed 0 where the
// tables do not decide it; `step` is the whole step.  The contract and the
// result are those of RunSteps.
struct FastTaken {
  int32_t consumed;
  int32_t length;
};
template <class In, class Out, class Fast, class Step>
int32_t RunFastSteps(const In* input, int32_t length, Out* output, int32_t capacity, Fast&& fast, Step&& step) {
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr) return 0;
  const int32_t actual = TextLength(input);
  if (length < 0 || length > actual) length = actual;
  const In* at = input;
  const In* const end = input + length;
  int32_t written = 0;
  Piece<Out> piece;
  while (at < end) {
    if (capacity - written > kMaxPiece && end - at > 2) {
      const FastTaken t = fast(at, output + written);
      if (t.consumed != 0) {
        written += t.length;
        at += t.consumed;
        continue;
      }
      piece.units = output + written;
      piece.length = 0;
      at += step(at, piece);
      written += piece.length;
      continue;
    }
    piece.units = piece.own;
    piece.length = 0;
    const int32_t consumed = step(at, piece);
    if (written + piece.length + 1 > capacity) break;
    for (int32_t i = 0; i < piece.length; ++i) output[written + i] = piece.own[i];
    written += piece.length;
    at += consumed;
  }
  output[written] = 0;
  return static_cast<int32_t>(at - input);
}

}  // namespace

template <class Script>
inline int32_t CTvrCode_UNICODE<Script>::ReadStepOf(const Script& script, const char16_t* at, Piece<char>& piece) {
  const CByte2WordMap& special = script.special;
  const CByte2WordMap& consonants = script.consonants;
  const CByte2WordMap& vowelSigns = script.vowelSigns;
  const CByte2WordMap& independentVowels = script.independentVowels;
  const CByte2WordMap& symbols = script.symbols;
  if (const SConversionByte2Word* r = special.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength;
  }
  if (const SConversionByte2Word* r = consonants.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    const int32_t n = r->textLength;
    const char16_t w = at[n];
    if (script.IsVowelSign(w)) {
      // Consonant + vowel sign: the sign's vowel code follows the consonant.
      if (const SConversionByte2Word* s = vowelSigns.FindReverse(at + n)) {
        piece.Append(s->bytes, s->bytesLength);
        return n + s->textLength + ReadHalfU(script, *s, at + n + s->textLength, piece);
      }
      return n;  // a unit of the sign range without a pair
    }
    if (w == script.Virama()) {
      // Dead consonant.  A vowel right after the virama must stay
      // independent, so the separator keeps it off the consonant.
      const char16_t next = at[n + 1];
      if (script.IsIndependentVowel(next) || script.IsVowelSign(next)) piece.Push(static_cast<char>(kTvrSeparator));
      return n + 1;
    }
    piece.Push(static_cast<char>(kTvrVowelA));  // inherent vowel
    return n;
  }
  if (const SConversionByte2Word* r = independentVowels.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength + ReadHalfU(script, *r, at + r->textLength, piece);
  }
  if (const SConversionByte2Word* r = symbols.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength;
  }
  if (*at >= 0x20) {
    // No TvrCode code: the unit travels as an escape.
    WriteEscape(*at, piece.units);
    piece.length = kEscapeLength;
    return 1;
  }
  return CopyControlRun(at, piece);
}

template <class Script>
inline int32_t CTvrCode_UNICODE<Script>::WriteStepOf(const Script& script, const char* at, Piece<char16_t>& piece,
                                                     ChilluForm chillu) {
  const CByte2WordMap& special = script.special;
  const CByte2WordMap& consonants = script.consonants;
  const CByte2WordMap& vowelSigns = script.vowelSigns;
  const CByte2WordMap& independentVowels = script.independentVowels;
  const CByte2WordMap& symbols = script.symbols;
  const unsigned char b = static_cast<unsigned char>(*at);
  if (const SConversionByte2Word* r = special.FindForward(at)) {
    piece.Append(r->text, r->textLength);
    return r->bytesLength;
  }
  if (IsLetterCode(b)) {
    if (chillu == ChilluForm::Atomic) {
      // A dead consonant with the joiner, as its atomic chillu letter.
      if (const SConversionByte2Word* r = script.atomicChillus.FindForward(at)) {
        piece.Append(r->text, r->textLength);
        return r->bytesLength;
      }
    }
    if (const SConversionByte2Word* r = consonants.FindForward(at)) {
      piece.Append(r->text, r->textLength);
      const int32_t n = r->bytesLength;
      const unsigned char v = static_cast<unsigned char>(at[n]);
      if (v == kTvrVowelA) return n + 1;  // inherent vowel: no sign
      if (IsVowelCode(v)) {
        if (const SConversionByte2Word* s = vowelSigns.FindForward(at + n)) {
          piece.Append(s->text, s->textLength);
          return n + s->bytesLength + WriteHalfU(script, v, at + n + s->bytesLength, piece);
        }
        return n;  // a vowel without a sign is left to the next step
      }
      piece.Push(script.Virama());  // dead consonant
      return n;
    }
    if (const SConversionByte2Word* r = independentVowels.FindForward(at)) {
      piece.Append(r->text, r->textLength);
      return r->bytesLength + WriteHalfU(script, b, at + r->bytesLength, piece);
    }
  }
  if (const SConversionByte2Word* r = symbols.FindForward(at)) {
    piece.Append(r->text, r->textLength);
    return r->bytesLength;
  }
  if (b < 0x20) return CopyControlRun(at, piece);
  if (b == kTvrEscape) {
    if (const char16_t unit = ReadEscapeUnit(at)) piece.Push(unit);
    return kEscapeLength;
  }
  return 1;  // a code with no Malayalam form vanishes
}

int32_t CMal_TvrCode_UNICODE::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity,
                                          ChilluForm chillu) const {
  if (chillu == ChilluForm::Sequence) return FromTvrCode(input, length, output, capacity);
  return RunSteps(input, length, output, capacity, [this, chillu](const char* at, Piece<char16_t>& piece) {
    return WriteStepOf(*this, at, piece, chillu);
  });
}

int32_t CMal_TvrCode_UNICODE::ReadStep(const char16_t* at, Piece<char>& piece) const {
  if (const int32_t n = fast_.Read(at, piece)) return n;
  return ReadStepOf(*this, at, piece);
}

int32_t CMal_TvrCode_UNICODE::WriteStep(const char* at, Piece<char16_t>& piece, ChilluForm chillu) const {
  if (chillu == ChilluForm::Sequence)
    if (const int32_t n = fast_.Write(at, piece)) return n;
  return WriteStepOf(*this, at, piece, chillu);
}

int32_t CMal_TvrCode_UNICODE::GeneralReadStep(const char16_t* at, Piece<char>& piece) const {
  return ReadStepOf(*this, at, piece);
}

int32_t CMal_TvrCode_UNICODE::GeneralWriteStep(const char* at, Piece<char16_t>& piece) const {
  return WriteStepOf(*this, at, piece, ChilluForm::Sequence);
}

int32_t CMal_TvrCode_UNICODE::ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  return RunFastSteps(
      input, length, output, capacity,
      [this](const char16_t* at, char* out) {
        bool takes;
        int32_t consumed;
        const UnicodeFastPaths::ReadEntry& e = fast_.ReadCandidate(at, takes, consumed);
        std::memcpy(out, e.bytes, UnicodeFastPaths::kReadPad);  // room for it either way
        return takes ? FastTaken{consumed, e.length} : FastTaken{0, 0};
      },
      [this](const char16_t* at, Piece<char>& piece) { return ReadStepOf(*this, at, piece); });
}

int32_t CMal_TvrCode_UNICODE::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const {
  return RunFastSteps(
      input, length, output, capacity,
      [this](const char* at, char16_t* out) {
        bool takes;
        int32_t consumed;
        const UnicodeFastPaths::WriteEntry& e = fast_.WriteCandidate(at, takes, consumed);
        std::memcpy(out, e.units, UnicodeFastPaths::kWritePad * sizeof(char16_t));
        return takes ? FastTaken{consumed, e.length} : FastTaken{0, 0};
      },
      [this](const char* at, Piece<char16_t>& piece) { return WriteStepOf(*this, at, piece, ChilluForm::Sequence); });
}

CMal_TvrCode_UNICODE::CMal_TvrCode_UNICODE() {
  special.AddPairs(unicode::kSpecial);
  independentVowels.AddPairs(unicode::kIndependentVowels);
  vowelSigns.AddPairs(unicode::kVowelSigns);
  consonants.AddPairs(unicode::kConsonants);
  symbols.AddPairs(unicode::kSymbols);
  // The atomic spelling of the chillus: the letters above, written.
  for (const WordPair& p : unicode::kSpecial)
    if (p.text[0] != 0x0D4E) atomicChillus.Add(p.bytes, p.text, MapDirection::ForwardOnly, InsertOrder::Sorted);
  fast_.Build(*this);
}

}  // namespace tvr
