// The TvrCode normaliser: folds codes that Malayalam does not write (nukta
// forms, candra vowels, number signs, letter variants) into codes that it
// does, one code at a time.  It runs after the readers whose formats carry
// such codes (TVRCODE, INSCRIPT, ISO 15919 in all three forms).
#ifndef TVR_CORE_NORMALISER_H
#define TVR_CORE_NORMALISER_H

#include <cstdint>
#include <cstring>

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
  // Folds what a reader's step appended to `piece` from unit `from` on, as
  // Normalise folds it in the whole text: a reader's piece holds whole
  // codes and whole escapes, so its steps are Normalise's steps.  The
  // folded piece is at most four times as long (a number sign as its
  // digits), and fits: readers' pieces with such codes are short.
  void Fold(Piece<char>& piece, int32_t from = 0) const {
    if (!Keeps(piece.units + from, piece.length - from)) FoldSlow(piece, from);
  }
  // Whether Normalise copies the `n` bytes at `at` as they are.
  bool Keeps(const char* at, int32_t n) const {
    bool all = true;
    for (int32_t i = 0; i < n; ++i) all &= copies_[static_cast<unsigned char>(at[i])];
    return all;
  }

  // Whether the step at `b` copies that one byte whatever follows: the
  // codes Malayalam writes, and the control bytes.  Runs of them are copied
  // whole.
  bool Copies(unsigned char b) const { return copies_[b]; }
  // The length of the run of bytes at `at` that Normalise copies, of the
  // first `n`: eight at a time where all eight are copied, then one at a
  // time.
  int32_t CopiedRun(const char* at, int32_t n) const {
    int32_t k = 0;
    while (n - k >= 8 && CopiesEight(at + k)) k += 8;
    while (k < n && Copies(static_cast<unsigned char>(at[k]))) ++k;
    return k;
  }

 private:
  void FoldSlow(Piece<char>& piece, int32_t from) const;
  // Whether the eight bytes at `at` are all copied (two codes a load).
  bool CopiesEight(const char* at) const {
    uint64_t eight;
    std::memcpy(&eight, at, 8);
    return (copiesTwo_[eight & 0xFFFF] & copiesTwo_[(eight >> 16) & 0xFFFF] & copiesTwo_[(eight >> 32) & 0xFFFF] &
            copiesTwo_[eight >> 48]) != 0;
  }
  bool copies_[256] = {};
  uint8_t copiesTwo_[65536] = {};  // both bytes of a 16-bit unit copied, either byte first
};

}  // namespace tvr

#endif  // TVR_CORE_NORMALISER_H
