// A fast path for the ANSI writer's three-code syllables: two consonants
// that make one cluster (a ligature, or a consonant and the sign of ya, ra,
// ṟa, la, ḷa or va after it) and the vowel after them.  A table per pair
// of consonants and vowel holds the glyphs the general step writes there,
// built from the general step itself.
//
// An entry holds only where the writer's maps are decided by the three
// codes (the caller's `decided`) and the step takes the three: it reads the
// code after them only to see the joiner of a half-u, so each entry says
// whether it holds before the joiner too, and holds before any other code.
// The tests compare the table with the general step on every pair x every
// vowel x every code after it x every code after that.
#ifndef TVR_FONT_ANSI_FAST_H
#define TVR_FONT_ANSI_FAST_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/code_step_table.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {
namespace ansi {

class SyllableTable {
 public:
  static constexpr unsigned kVowels = kTvrVowelLast - kTvrVowelA + 1;
  // A pair's entries: one per vowel, then an empty one for any other code.
  static constexpr unsigned kSlots = kVowels + 1;

  // `step(const char* at, Piece<char>&) -> consumed` is the general step,
  // `decided(b0, b1, b2)` whether the maps it reads are decided by three
  // codes.
  template <class Step, class Decided>
  void Build(Step&& step, Decided&& decided) {
    std::memset(consonantOf_, 0, sizeof consonantOf_);
    int consonants = 0;
    for (int b = 1; b < 256; ++b)
      if (IsConsonantCode(static_cast<unsigned char>(b))) consonantOf_[b] = static_cast<uint8_t>(++consonants);
    columns_ = consonants + 1;
    pairOf_.assign(static_cast<size_t>(columns_ * columns_), 0);
    entries_.assign(kSlots, Entry{});  // pair 0: nothing
    for (int b0 = 1; b0 < 256; ++b0)
      for (int b1 = 1; b1 < 256; ++b1) {
        if (consonantOf_[b0] == 0 || consonantOf_[b1] == 0) continue;
        const char c0 = static_cast<char>(b0), c1 = static_cast<char>(b1);
        const size_t pair = entries_.size() / kSlots;
        bool any = false;
        for (unsigned v = 0; v < kVowels; ++v) {
          const char c2 = static_cast<char>(kTvrVowelA + v);
          Entry e;
          if (decided(c0, c1, c2)) Fill(step, c0, c1, c2, e);
          any = any || e.length != kNone;
          entries_.push_back(e);
        }
        entries_.push_back(Entry{});
        if (any && pair <= UINT16_MAX)
          pairOf_[static_cast<size_t>(consonantOf_[b0] * columns_ + consonantOf_[b1])] = static_cast<uint16_t>(pair);
        else
          entries_.resize(pair * kSlots);
      }
  }

  // The step at `at` as the general step takes it, or 0 (nothing written)
  // where the table does not decide it.  Reads at[2] only after two
  // consonant codes, at[3] only after a vowel code there.
  int32_t Take(const char* at, Piece<char>& piece) const {
    const StepEntry<char>* e = Hit(at);
    if (e == nullptr) return 0;
    std::memcpy(piece.units + piece.length, e->units, sizeof e->units);
    piece.length += e->length;
    return 3;
  }
  // The entry that takes the step at `at` (three codes), or null; reads
  // as Take does.
  const StepEntry<char>* Hit(const char* at) const {
    const Entry* e = Find(static_cast<unsigned char>(at[0]), static_cast<unsigned char>(at[1]),
                          static_cast<unsigned char>(at[2]));
    if (e->length == kNone) return nullptr;
    if (static_cast<unsigned char>(at[3]) == kTvrJoiner && !e->beforeJoiner) return nullptr;
    return e;
  }
  // Whether the table takes the step at b0 b1 b2 followed by b3.
  bool Takes(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) const {
    const Entry* e = Find(b0, b1, b2);
    return e->length != kNone && (b3 != kTvrJoiner || e->beforeJoiner);
  }

 private:
  static constexpr uint8_t kNone = 0xFF;
  struct Entry : StepEntry<char> {
    Entry() : StepEntry<char>{{}, kNone, 0} {}  // kNone: not taken
    bool beforeJoiner = false;  // also before the joiner
  };

  template <class Step>
  static void Fill(Step& step, char c0, char c1, char c2, Entry& e) {
    const char text[kMaxMapString + 1] = {c0, c1, c2, ' ', ' '};
    Piece<char> piece;
    if (step(text, piece) != 3 || piece.length > StepEntry<char>::kUnits) return;
    std::memcpy(e.units, piece.units, static_cast<size_t>(piece.length));
    e.length = static_cast<uint8_t>(piece.length);
    const char joined[kMaxMapString + 1] = {c0, c1, c2, static_cast<char>(kTvrJoiner), ' '};
    Piece<char> other;
    e.beforeJoiner = step(joined, other) == 3 && SamePiece(other, piece);
  }

  // The entry (once built): pair 0 where the codes are no pair of
  // consonants, the empty slot where the third is no vowel.
  const Entry* Find(unsigned char b0, unsigned char b1, unsigned char b2) const {
    const unsigned r = consonantOf_[b0], c = consonantOf_[b1], v = static_cast<unsigned>(b2 - kTvrVowelA);
    const uint16_t pair = pairOf_[static_cast<size_t>(r * static_cast<unsigned>(columns_) + c)];
    return &entries_[static_cast<size_t>(pair) * kSlots + (v < kVowels ? v : kVowels)];
  }

  uint8_t consonantOf_[256] = {};  // 0: not a consonant
  int columns_ = 1;
  std::vector<uint16_t> pairOf_;   // consonant x consonant: the pair's entries, 0 none
  std::vector<Entry> entries_;     // per pair, per vowel
};

}  // namespace ansi
}  // namespace tvr

#endif  // TVR_FONT_ANSI_FAST_H
