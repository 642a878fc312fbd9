// The phonetic keyboard ("TVRKBD"): keystroke text read into TvrCode.
//
// A typing scheme rather than a transliteration: a consonant key alone gives
// the consonant with its inherent vowel, a vowel key right after it gives
// the consonant with that vowel instead, and the key "f" (the virama) takes
// the vowel away.  There is no output direction.
//
// CTvrKbd_TvrCode is the script-generic reader with empty tables; it can
// also move a ra typed with the key "F" after a cluster to the cluster's
// front.  CMal_TvrKbd_TvrCode fills the tables with the Malayalam keys and
// turns that ra-prefix key off.  Neither has virtual members: the key is a
// flag the script's constructor sets.
#ifndef TVR_TRANSLIT_TVRKBD_H
#define TVR_TRANSLIT_TVRKBD_H

#include <cstdint>

#include "core/conversion_map.h"
#include "core/step_loop.h"

namespace tvr {

// The Malayalam keys (data in tvrkbd_tables.cpp), tried in this order.
namespace tvrkbd {
extern const TableView<BytePair> kVowels;
extern const TableView<BytePair> kConsonants;
extern const TableView<BytePair> kSymbols;  // the digits (core/digit_rows.h) follow
}  // namespace tvrkbd

class CTvrKbd_TvrCode {
 public:
  // Makes the three tables empty.
  CTvrKbd_TvrCode() = default;

  // Whether the key "F" typed after a syllable or a dead consonant puts ra
  // (0x96) in front of the cluster just typed.  True here.
  bool IsRaPrefixKeyEnabled() const { return raPrefixKey_; }

  // Dead consonants wait for what follows (at most kMaxHeldBack bytes).
  static constexpr int32_t kMaxHeldBack = 4;

  // What the reader carries from one step to the next: the dead consonants
  // held back.
  struct ReadState {
    char held[kMaxHeldBack + 2] = {};
    int32_t length = 0;
  };

  // Keystroke text (8-bit, zero-terminated) to TvrCode.  `length` is the
  // number of bytes to convert (-1 or any value not less than the text's
  // length: all of it); `capacity` counts output bytes, terminator included.
  // The output is emptied first and always terminated.  Returns the number
  // of input bytes consumed.
  int32_t ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // One step at `at`: its TvrCode goes into `piece`, unless it is a dead
  // consonant that waits in `state`.  Returns the bytes consumed.
  int32_t ReadStep(const char* at, Piece<char>& piece, ReadState& state) const;

  // At the end of the text: what is held back goes into `piece`.
  static void Flush(ReadState& state, Piece<char>& piece) {
    piece.Append(state.held, state.length);
    state.length = 0;
  }

  // The tables, tried in this order in each step.
  const CByte2ByteMap& Vowels() const { return vowels; }
  const CByte2ByteMap& Consonants() const { return consonants; }
  const CByte2ByteMap& Symbols() const { return symbols; }

 protected:
  CByte2ByteMap vowels;
  CByte2ByteMap consonants;
  CByte2ByteMap symbols;
  bool raPrefixKey_ = true;

 private:
  enum class StepKind { None, Vowel, Syllable, DeadConsonant, Symbol, ControlRun };

  int32_t KeyStep(const char* at, Piece<char>& piece, StepKind& kind) const;
};

// The Malayalam keyboard: its keys, no ra-prefix key.
class CMal_TvrKbd_TvrCode : public CTvrKbd_TvrCode {
 public:
  // Fills the tables with the Malayalam keys (tvrkbd_tables.cpp) and turns
  // the ra-prefix key off.
  CMal_TvrKbd_TvrCode();
};

}  // namespace tvr

#endif  // TVR_TRANSLIT_TVRKBD_H
