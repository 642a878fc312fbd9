// Phonetic keyboard steps and the loop with its held-back dead consonants.
#include "translit/tvrkbd.h"

#include "core/digit_rows.h"
#include "core/tvrcode.h"
#include "translit/hash_escape.h"

namespace tvr {
namespace {

constexpr char kViramaKey = 'f';
constexpr char kRaPrefixKey = 'F';

inline int32_t Take(const SConversionByte2Byte* r, Piece<char>& piece) {
  piece.Append(r->value, r->valueLength);
  return r->keyLength;
}

}  // namespace

int32_t CTvrKbd_TvrCode::ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  // Dead consonants still waiting at the end of the text are written when
  // they fit.
  struct Hooks : NoLoopHooks {
    ReadState state;
    void Finish(Piece<char>& piece) { Flush(state, piece); }
  } hooks;
  return RunSteps(
      input, length, output, capacity,
      [this, &hooks](const char* at, Piece<char>& piece) { return ReadStep(at, piece, hooks.state); },
      [](char) { return false; }, hooks);
}

// One step of the loop: the key step, with the held-back consonants put in
// front of whatever it gives (and ra in front of both where "F" asks).  A
// dead consonant that fits is held back and writes nothing yet.
int32_t CTvrKbd_TvrCode::ReadStep(const char* at, Piece<char>& piece, ReadState& state) const {
  const bool raPrefix = IsRaPrefixKeyEnabled();
  Piece<char> step;
  StepKind kind = StepKind::None;
  int32_t count = KeyStep(at, step, kind);

  if (kind == StepKind::ControlRun && state.length + step.length > kMaxPiece) {
    // Held-back bytes and the run must share one piece: the rest of the
    // run is the next step.
    step.length = kMaxPiece - state.length;
    count = step.length;
  }

  const bool clusterEnd = kind == StepKind::Syllable || kind == StepKind::DeadConsonant;
  if (clusterEnd && raPrefix && at[count] == kRaPrefixKey) {
    piece.Push(static_cast<char>(kTvrRa));
    ++count;
  } else if (kind == StepKind::DeadConsonant && state.length + step.length <= kMaxHeldBack) {
    for (int32_t i = 0; i < step.length; ++i) state.held[state.length++] = step.units[i];
    return count;
  }
  piece.Append(state.held, state.length);
  state.length = 0;
  piece.Append(step.units, step.length);
  return count;
}

int32_t CTvrKbd_TvrCode::KeyStep(const char* at, Piece<char>& piece, StepKind& kind) const {
  if (const SConversionByte2Byte* c = consonants.FindForward(at)) {
    int32_t count = c->keyLength;
    const char* next = at + count;
    piece.Append(c->value, c->valueLength);
    if (const SConversionByte2Byte* v = vowels.FindForward(next)) {
      // A vowel key replaces the inherent vowel.
      kind = StepKind::Syllable;
      return count + Take(v, piece);
    }
    if (next[0] == kViramaKey) {
      kind = StepKind::DeadConsonant;
      ++count;
      if (next[1] == kViramaKey) {
        // "ff": the virama, then the separator.
        piece.Push(static_cast<char>(kTvrSeparator));
        return count + 1;
      }
      // A vowel typed after the virama stays an independent vowel.
      if (vowels.FindForward(next + 1) != nullptr) piece.Push(static_cast<char>(kTvrSeparator));
      return count;
    }
    if (next[0] == '^' || next[0] == '&') {
      // Dead consonant; the separator or joiner is the next step.
      kind = StepKind::None;
      return count;
    }
    kind = StepKind::Syllable;
    piece.Push(static_cast<char>(kTvrVowelA));
    return count;
  }
  if (const SConversionByte2Byte* v = vowels.FindForward(at)) {
    kind = StepKind::Vowel;
    return Take(v, piece);
  }
  if (at[0] == '#') {
    if (const int32_t n = translit::ReadHashEscape(at, piece)) {
      kind = StepKind::Symbol;
      return n;
    }
  }
  if (const SConversionByte2Byte* s = symbols.FindForward(at)) {
    kind = StepKind::Symbol;
    return Take(s, piece);
  }
  if (static_cast<unsigned char>(at[0]) >= 0x20) {
    // Not a key ("f" or "x" alone, "F", bytes from 0x80 up): dropped.
    kind = StepKind::None;
    return 1;
  }
  kind = StepKind::ControlRun;
  return CopyControlRun(at, piece);
}

CMal_TvrKbd_TvrCode::CMal_TvrKbd_TvrCode() {
  vowels.AddPairs(tvrkbd::kVowels);
  consonants.AddPairs(tvrkbd::kConsonants);
  symbols.AddPairs(tvrkbd::kSymbols);
  symbols.AddPairs(kDigitsByAscii);
  raPrefixKey_ = false;
}

}  // namespace tvr
