// The TvrCode normaliser: folds codes that Malayalam does not write (nukta
// forms, candra vowels, number signs, letter variants) into codes that it
// does, one code at a time.  It runs after the readers whose formats carry
// such codes (TVRCODE, INSCRIPT, ISO 15919 in all three forms).
#ifndef TVR_CORE_NORMALISER_H
#define TVR_CORE_NORMALISER_H

#include <cstdint>

#include "core/conversion_map.h"
#include "core/step_loop.h"

namespace tvr {

// The table is a map of its own (one-byte keys, forward lookups only); its
// constructor fills it.
class TvrCodeNormaliser : public CByte2ByteMap {
 public:
  TvrCodeNormaliser();

  // Normalises `length` bytes of `input` (-1: all) into `output`, which holds
  // `capacity` bytes including the terminator.  Escapes and control bytes are
  // copied unchanged; an escape is copied whole or not at all.  Returns the
  // number of input bytes consumed.
  int32_t Normalise(const char* input, int32_t length, char* output, int32_t capacity) const;
  // One step, for the stream stages.
  int32_t Step(const char* at, Piece<char>& piece) const;

  // Whether the step at `b` copies that one byte whatever follows: the
  // codes Malayalam writes, and the control bytes.  Runs of them are copied
  // whole.
  bool Copies(unsigned char b) const { return copies_[b]; }

 private:
  bool copies_[256] = {};
};

}  // namespace tvr

#endif  // TVR_CORE_NORMALISER_H
