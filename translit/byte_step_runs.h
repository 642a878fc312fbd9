// Runs of a converter's table steps over 8-bit text (core/code_step_table.h),
// for a whole-text loop: a code's entry and the class of the code after it
// each from one load, the set of classes an entry takes one word of bits,
// the pieces stored eight bytes at a time.  For readers and writers alike:
// `Out` is the unit written.  It takes exactly the steps the
// table takes, but those at codes the caller leaves out (its own checks
// first), and writes what the table writes there.
#ifndef TVR_TRANSLIT_BYTE_STEP_RUNS_H
#define TVR_TRANSLIT_BYTE_STEP_RUNS_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/code_step_table.h"
#include "core/step_loop.h"

namespace tvr {
namespace translit {

template <class Out>
class ByteStepRuns {
 public:
  static constexpr int32_t kUnits = static_cast<int32_t>(8 / sizeof(Out));  // stored a step
  static constexpr int32_t kShortPiece = kUnits < 2 ? kUnits : 2;

  // From `table`, built; `leftOut(code)` says where its steps are not
  // taken, and `keeps(piece)` which of the table's pieces runs may write
  // (a step whose piece it refuses is left to the caller's step).
  template <class LeftOut>
  void Build(const CodeStepTable<Out>& table, LeftOut&& leftOut) {
    Build(table, leftOut, [](const Piece<Out>&) { return true; });
  }
  template <class LeftOut, class Keeps>
  void Build(const CodeStepTable<Out>& table, LeftOut&& leftOut, Keeps&& keeps) {
    std::memset(follow_, 0, sizeof follow_);
    std::memset(writing_, 0, sizeof writing_);
    std::memset(classOf_, 0, sizeof classOf_);
    std::memset(entries_, 0, sizeof entries_);
    // A column of bits (one per code at the step) for each code after it;
    // none for the terminator, so that no run steps onto one.
    std::vector<uint64_t> columns(256 * 4, 0);
    for (unsigned b0 = 1; b0 < 256; ++b0) {
      if (leftOut(static_cast<unsigned char>(b0))) continue;
      Entry& e = entries_[b0];
      bool first = true;
      for (unsigned b1 = 1; b1 < 256; ++b1) {
        if (!table.Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) continue;
        if (first) {
          const char text[kMaxMapString + 1] = {static_cast<char>(b0), static_cast<char>(b1)};
          Piece<Out> piece;
          table.Take(text, piece);
          if (piece.length > kUnits || !keeps(piece)) break;
          std::memcpy(e.units, piece.units, static_cast<size_t>(piece.length) * sizeof(Out));
          e.length = static_cast<uint8_t>(piece.length);
          first = false;
        }
        columns[b1 * 4 + (b0 >> 6)] |= uint64_t{1} << (b0 & 63);
      }
    }
    // Codes after a step with the same column share a class; class 0, the
    // empty column, takes nothing, and so does a column past the 63rd.
    std::vector<unsigned> classes;  // a code of each class
    for (unsigned b1 = 1; b1 < 256; ++b1) {
      const uint64_t* column = &columns[b1 * 4];
      if ((column[0] | column[1] | column[2] | column[3]) == 0) continue;
      unsigned c = 0;
      while (c < classes.size() && std::memcmp(&columns[classes[c] * 4], column, 4 * sizeof(uint64_t)) != 0) ++c;
      if (c == classes.size()) {
        if (c + 1 >= 64) continue;
        classes.push_back(b1);
      }
      classOf_[b1] = static_cast<uint8_t>(c + 1);
      for (unsigned b0 = 0; b0 < 256; ++b0)
        if ((column[b0 >> 6] >> (b0 & 63)) & 1u) follow_[b0] |= uint64_t{1} << (c + 1);
    }
    for (unsigned b0 = 0; b0 < 256; ++b0) writing_[b0] = entries_[b0].length > 0 ? follow_[b0] : 0;
  }

  // Whether a run takes the step at b0 before b1.
  bool Takes(unsigned char b0, unsigned char b1) const { return ((follow_[b0] >> classOf_[b1]) & 1u) != 0; }
  // The same in two parts, for a caller that keeps b0's word with an entry
  // of its own: the classes of codes after b0 that a run takes it before,
  // and the class of b1, whose bit in that word says.
  uint64_t Follow(unsigned char b0) const { return follow_[b0]; }
  unsigned ClassOf(unsigned char b1) const { return classOf_[b1]; }

  // The steps from `at` while they are taken, `limit` at most, their pieces
  // written at `out` (kUnits stored a step: room for limit * kUnits): the
  // codes taken, and `out` past what they wrote.  Reads at[0..limit], and no
  // further than a terminator.
  int32_t TakeSteps(const char* at, int32_t limit, Out*& out) const {
    return Steps<false, false>(at, limit, out, nullptr, 0);
  }

  // TakeSteps for a stream's stage, which counts what it loses: it stops
  // before a step that writes nothing (the stage's own step says whether
  // that loses a character).  Where `kOrigins`, each unit written has its
  // input offset at `origins` (at the unit's index from the first unit
  // written), the units of the step at at[k] from `from + k`: two
  // offsets stored a step (most pieces are one or two units; four a step
  // measured 1 to 7% slower in streams), or kUnits.
  template <bool kOrigins>
  int32_t TakeWritingSteps(const char* at, int32_t limit, Out*& out, uint64_t* origins, uint64_t from) const {
    return Steps<true, kOrigins>(at, limit, out, origins, from);
  }

 private:
  // The runs of both: `kWriting`, stopping before an entry that writes
  // nothing; `kOrigins`, with the offsets.
  template <bool kWriting, bool kOrigins>
  int32_t Steps(const char* at, int32_t limit, Out*& out, uint64_t* origins, uint64_t from) const {
    const uint64_t* const takes = kWriting ? writing_ : follow_;
    int32_t k = 0;
    unsigned b0 = static_cast<unsigned char>(at[0]);
    for (; k < limit; ++k) {
      const unsigned b1 = static_cast<unsigned char>(at[k + 1]);
      if (((takes[b0] >> classOf_[b1]) & 1u) == 0) break;
      const Entry& e = entries_[b0];
      std::memcpy(out, e.units, sizeof e.units);
      if constexpr (kOrigins) {
        for (int32_t i = 0; i < kShortPiece; ++i) origins[i] = from;
        if (e.length > kShortPiece)
          for (int32_t i = kShortPiece; i < kUnits; ++i) origins[i] = from;
        origins += e.length;
        ++from;
      }
      out += e.length;
      b0 = b1;
    }
    return k;
  }

  struct Entry {
    Out units[kUnits];
    uint8_t length;
  };
  uint64_t follow_[256] = {};
  uint64_t writing_[256] = {};  // follow_ of the entries that write something
  uint8_t classOf_[256] = {};
  Entry entries_[256] = {};
};

// RunSteps(input, length, output, capacity, step), where `step` takes the
// steps `runs` takes as they do: where no piece can be cut, runs of them go
// straight into the output, the text and the room checked once a run, and
// the first step of a run they do not take goes by `step`.  The rest, near
// the end of the text or of the room, goes on as RunSteps would.  Runs of
// 64 steps: with 8 the checks between runs cost 3 to 8% of the whole text.
template <class Out, class Step>
int32_t RunStepsByRuns(const ByteStepRuns<Out>& runs, const char* input, int32_t length, Out* output, int32_t capacity,
                       Step&& step) {
  if (output == nullptr || capacity <= 0 || input == nullptr) return RunSteps(input, length, output, capacity, step);
  const int32_t actual = TextLength(input);
  if (length < 0 || length > actual) length = actual;
  constexpr int32_t kRun = 64;
  int32_t pos = 0, written = 0;
  Piece<Out> piece;
  auto room = [&] { return length - pos > kRun && capacity - written > kRun * ByteStepRuns<Out>::kUnits + kMaxPiece + 1; };
  while (room()) {
    Out* o = output + written;
    const int32_t k = runs.TakeSteps(input + pos, kRun, o);
    pos += k;
    written = static_cast<int32_t>(o - output);
    if (k == kRun) continue;
    // The steps the runs do not take, one after another while the next is
    // one too (escapes in a row, viramas among them).
    do {
      piece.units = output + written;
      piece.length = 0;
      pos += step(input + pos, piece);
      written += piece.length;
    } while (room() && !runs.Takes(static_cast<unsigned char>(input[pos]), static_cast<unsigned char>(input[pos + 1])));
  }
  output[written] = 0;
  if (pos >= length) return pos;
  return pos + RunSteps(input + pos, length - pos, output + written, capacity - written, step);
}

}  // namespace translit
}  // namespace tvr

#endif  // TVR_TRANSLIT_BYTE_STEP_RUNS_H
