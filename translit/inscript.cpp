// INSCRIPT keyboard steps and the language rules.
#include "translit/inscript.h"

#include <cstring>

#include "core/digit_rows.h"
#include "core/tvrcode.h"

namespace tvr {
namespace {

constexpr char kViramaKey = 'd';
// "$" types ra without its vowel, as the first letter of a cluster.
constexpr char kDeadRaKey = '$';
// "#" types ra as the second letter of a cluster: a consonant before it
// stays dead.
constexpr char kClusterRaKey = '#';

}  // namespace

// Vowel keys.  Marathi takes the second form (0x6E) of the vowel ê that
// English loans are written with (0x6F).
bool CInscript_TvrCode::FindVowel(const CByte2ByteMap& table, const char* at, Match& match,
                                  InscriptLanguage language) const {
  const SConversionByte2Byte* r = table.FindForward(at);
  if (r == nullptr) return false;
  match.keyLength = r->keyLength;
  match.valueLength = r->valueLength;
  std::memcpy(match.value, r->value, static_cast<std::size_t>(r->valueLength));
  if (language == InscriptLanguage::Marathi && static_cast<unsigned char>(match.value[0]) == 0x6F) match.value[0] = static_cast<char>(0x6E);
  return true;
}

// Consonant keys.  Bengali has no separate va: the va key gives ba.
// Assamese writes its own ra (0xDD).
bool CInscript_TvrCode::FindConsonant(const char* at, Match& match, InscriptLanguage language) const {
  const SConversionByte2Byte* r = consonants.FindForward(at);
  if (r == nullptr) return false;
  match.keyLength = r->keyLength;
  match.valueLength = r->valueLength;
  std::memcpy(match.value, r->value, static_cast<std::size_t>(r->valueLength));
  const unsigned char first = static_cast<unsigned char>(match.value[0]);
  if (language == InscriptLanguage::Bengali) {
    if (first == 0x9D) match.value[0] = static_cast<char>(0x92);
  } else if (language == InscriptLanguage::Assamese) {
    if (first == kTvrRa) match.value[0] = static_cast<char>(0xDD);
  }
  return true;
}

int32_t CInscript_TvrCode::ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity,
                                     InscriptLanguage language) const {
  return RunSteps(input, length, output, capacity,
                  [this, language](const char* at, Piece<char>& piece) { return ReadStep(at, piece, language); });
}

int32_t CInscript_TvrCode::ReadStep(const char* at, Piece<char>& piece, InscriptLanguage language) const {
  Match m;
  if (FindConsonant(at, m, language)) {
    const char* next = at + m.keyLength;
    piece.Append(m.value, m.valueLength);
    Match sign;
    if (FindVowel(vowelSigns, next, sign, language)) {
      // A vowel key after a consonant is its vowel sign.
      piece.Append(sign.value, sign.valueLength);
      return m.keyLength + sign.keyLength;
    }
    if (next[0] == kViramaKey) {
      if (next[1] == kViramaKey) {
        // "dd": the virama, then the separator.
        piece.Push(static_cast<char>(kTvrSeparator));
        return m.keyLength + 2;
      }
      // A vowel key after the virama gives the independent vowel.
      Match vowel;
      if (FindVowel(independentVowels, next + 1, vowel, language)) piece.Push(static_cast<char>(kTvrSeparator));
      return m.keyLength + 1;
    }
    if (m.keyLength == 1 && at[0] == kDeadRaKey) return 1;
    if (next[0] == kClusterRaKey || next[0] == '^' || next[0] == '&') {
      // Dead consonant: the next step gives the ra, separator or joiner.
      return m.keyLength;
    }
    piece.Push(static_cast<char>(kTvrVowelA));
    return m.keyLength;
  }
  if (FindVowel(independentVowels, at, m, language)) {
    piece.Append(m.value, m.valueLength);
    return m.keyLength;
  }
  if (const SConversionByte2Byte* r = symbols.FindForward(at)) {
    piece.Append(r->value, r->valueLength);
    return r->keyLength;
  }
  // Not a key: dropped.  Control characters are kept.
  if (static_cast<unsigned char>(at[0]) >= 0x20) return 1;
  return CopyControlRun(at, piece);
}

void CInscript_TvrCode::Fill() {
  if (filled_) return;
  independentVowels.AddPairs(inscript::kIndependentVowels);
  vowelSigns.AddPairs(inscript::kVowelSigns);
  consonants.AddPairs(inscript::kConsonants);
  symbols.AddPairs(inscript::kSymbols);
  symbols.AddPairs(kDigitsByAscii);
  filled_ = true;
}

}  // namespace tvr
