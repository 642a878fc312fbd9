// The whole-text loop of converters whose steps have a fast path that gives
// one entry per step (a padded piece, its length, the units it takes):
// runs of steps with the text and the room checked once a run, and a long
// text converted as two halves side by side.  Its contract and result are
// those of RunSteps (core/step_loop.h); it is for loops without hooks and
// without per-step state other than what the steps carry themselves.
#ifndef TVR_CORE_WHOLE_RUN_H
#define TVR_CORE_WHOLE_RUN_H

#include <cstdint>
#include <cstring>

#include "core/stage.h"
#include "core/step_loop.h"

namespace tvr {

// One step at `at` where two units follow and kMaxPiece units are free at
// `out`: `candidate(at, takes, consumed)` gives the fast path's entry
// (UnicodeFastPaths::ReadCandidate or WriteCandidate), whose padded piece
// is copied straight to `out` where it takes the step; else
// `general(at, piece)`, the general step, writes there.  Moves `out` past
// the piece; returns the units consumed.
template <class In, class Out, class Candidate, class General>
[[gnu::always_inline]] inline int32_t DirectStep(const In* at, Out*& out, Candidate&& candidate, General&& general) {
  bool takes;
  int32_t consumed;
  const auto& e = candidate(at, takes, consumed);
  if (takes) {
    std::memcpy(out, e.units, sizeof e.units);  // room for it
    out += e.length;
    return consumed;
  }
  Piece<Out> piece;
  piece.units = out;
  consumed = general(at, piece);
  out += piece.length;
  return consumed;
}

// Steps go in runs of kRun, the text and the room checked once a run: no
// step takes more than kStepReach units (it reads no further), nor writes
// more than kMaxPiece.  Where a run has the units and the room, each of
// its steps has two units after its first and kMaxPiece units free.
constexpr int32_t kRun = 8;
constexpr int32_t kRunUnits = (kRun - 1) * static_cast<int32_t>(kStepReach) + 3;  // more than: the text left
constexpr int32_t kRunRoom = kRun * kMaxPiece;                                    // more than: the room left

// RunSteps (core/step_loop.h) with the fast path inlined: while more than
// kMaxPiece units are free and two units follow the step's first,
// `candidate(at, takes, consumed)` gives the fast path's entry
// (UnicodeFastPaths::ReadCandidate or WriteCandidate), whose padded piece
// is copied straight to the destination where it takes the step; else
// `step(at, piece)`, the general step, runs.  The contract and the result
// are those of RunSteps.  At the start of a run of kRun steps after one
// whose steps took one unit each (and at the first),
// `copies(at, n, out, limit, made)` takes the run of units there whose
// step takes only the unit and writes the same piece whatever follows
// (UnicodeFastPaths::ReadRun), at most `n` of them, their padded pieces
// written before `limit`, and returns the units taken and in `made` the
// units written.  `actual`, where not negative, is the text's length,
// already known.
template <class In, class Out, class Candidate, class Step, class Copies>
int32_t RunFastSteps(const In* input, int32_t length, Out* output, int32_t capacity, Candidate&& candidate,
                     Step&& step, Copies&& copies, int32_t actual = -1) {
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr) return 0;
  if (actual < 0) actual = TextLength(input);
  if (length < 0 || length > actual) length = actual;
  const In* at = input;
  const In* const end = input + length;
  int32_t written = 0;
  Piece<Out> piece;
  // Whether the last run's steps took one unit each: only then is a run of
  // units read alone looked for, which costs running text nothing.
  bool alone = true;
  while (at < end) {
    if (capacity - written > kRunRoom && end - at > kRunUnits) {
      Out* out = output + written;
      int32_t made = 0;
      const int32_t k = alone ? copies(at, end - at, out, output + capacity - 1, made) : 0;
      if (k != 0) {
        at += k;
        written += made;
        continue;
      }
      const In* const from = at;
      for (int32_t i = 0; i < kRun; ++i) at += DirectStep(at, out, candidate, step);
      written = static_cast<int32_t>(out - output);
      alone = at - from == kRun;
      continue;
    }
    if (capacity - written > kMaxPiece && end - at > 2) {
      Out* out = output + written;
      at += DirectStep(at, out, candidate, step);
      written = static_cast<int32_t>(out - output);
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

// A long text with room to spare is converted as two halves at once: the steps of each half make a chain of their own, and the
// processor runs the two side by side.  The second half starts at a space
// near the middle, where steps usually start; the first half's steps are
// those of one pass over the text, so if the last of them ends right at
// the cut, one pass starts a step there too and the second half's steps
// are its steps.  Otherwise, or should a half run out of its region, this
// gives -1 and the caller converts in one pass.  The second half's pieces,
// written to a region of their own, then follow the first's.
//
// `n` is the units before which steps start (the text, terminated, may go
// on after them).  `step(at, end, out, half)` takes one step at `at` of
// half `half` (0 or 1) ending at `end` (the text goes on after it), writing
// at most `stepRoom` units at `out`, and returns the units consumed and in
// `out` the end of its piece; `direct(at, out, half)` the same where two
// units follow `at` (DirectStep), for the runs of kRun steps where both
// halves have the units and the room.  (Runs of units read alone are left
// to the steps here: checking for them costs the two chains more than it
// saves in running text.)  Returns the units consumed, as RunSteps, and in
// `written` the units written before the terminator.
constexpr int32_t kLongText = 1 << 14;
template <class In, class Out, class Step, class Direct>
int32_t RunTwoHalves(const In* input, int32_t n, Out* output, int32_t capacity, Step&& step, Direct&& direct,
                     int32_t& written, int32_t stepRoom = kMaxPiece) {
  if (n < kLongText || output == nullptr) return -1;
  int32_t cut = n / 2;
  while (cut < n - 3 && input[cut] != ' ') ++cut;
  if (cut >= n - 3) return -1;
  // Each half's region: 8 units for each of its units, more than the steps
  // write (an escape is five bytes for a unit, or one unit for five codes).
  const int64_t first = 8 * static_cast<int64_t>(cut) + 2 * stepRoom;
  const int64_t second = 8 * static_cast<int64_t>(n - cut) + 2 * stepRoom;
  if (first + second + 1 > capacity) return -1;
  struct Half {
    const In* at;
    const In* end;
    Out* out;
    Out* limit;
  };
  Half halves[2] = {{input, input + cut, output, output + first},
                    {input + cut, input + n, output + first, output + first + second}};
  // One step of a half; false when its region is too full for one.
  auto stepOf = [&step, stepRoom](Half& h, int half) {
    if (h.limit - h.out <= stepRoom) return false;
    h.at += step(h.at, h.end, h.out, half);
    return true;
  };
  const int64_t runRoom = int64_t{kRun} * stepRoom;
  auto runs = [runRoom](const Half& h) { return h.end - h.at > kRunUnits && h.limit - h.out > runRoom; };
  bool room = true;
  while (room && halves[0].at < halves[0].end && halves[1].at < halves[1].end) {
    if (runs(halves[0]) && runs(halves[1])) {
      for (int32_t i = 0; i < kRun; ++i) {
        halves[0].at += direct(halves[0].at, halves[0].out, 0);
        halves[1].at += direct(halves[1].at, halves[1].out, 1);
      }
      continue;
    }
    room = stepOf(halves[0], 0) && stepOf(halves[1], 1);
  }
  for (int half = 0; half < 2; ++half)
    while (room && halves[half].at < halves[half].end) room = stepOf(halves[half], half);
  if (!room || halves[0].at != halves[0].end) return -1;
  const int64_t made = halves[0].out - output;
  const int64_t rest = halves[1].out - (output + first);
  std::memmove(output + made, output + first, static_cast<size_t>(rest) * sizeof(Out));
  output[made + rest] = 0;
  written = static_cast<int32_t>(made + rest);
  return static_cast<int32_t>(halves[1].at - input);
}

// One step of a half for RunTwoHalves: `candidate(at, takes, consumed)`
// the fast path's entry (UnicodeFastPaths::ReadCandidate or
// WriteCandidate), where two units follow; else `general(at, piece)`.
template <class In, class Out, class Candidate, class General>
int32_t HalfStep(const In* at, const In* end, Out*& out, Candidate&& candidate, General&& general) {
  if (end - at > 2 || (at[1] != 0 && at[2] != 0)) return DirectStep(at, out, candidate, general);
  Piece<Out> piece;
  piece.units = out;
  const int32_t consumed = general(at, piece);
  out += piece.length;
  return consumed;
}

// A conversion: in two halves where RunTwoHalves can, else by
// RunFastSteps.  `length` as RunSteps takes it: the steps start before it.
template <class In, class Out, class Candidate, class Step, class Copies>
int32_t RunWhole(const In* input, int32_t length, Out* output, int32_t capacity, Candidate&& candidate, Step&& step,
                 Copies&& copies) {
  int32_t actual = -1;
  if (input != nullptr) {
    actual = TextLength(input);
    int32_t written;
    const int32_t taken = RunTwoHalves(
        input, length < 0 || length > actual ? actual : length, output, capacity,
        [&](const In* at, const In* end, Out*& out, int) { return HalfStep(at, end, out, candidate, step); },
        [&](const In* at, Out*& out, int) { return DirectStep(at, out, candidate, step); }, written);
    if (taken >= 0) return taken;
  }
  return RunFastSteps(input, length, output, capacity, candidate, step, copies, actual);
}

}  // namespace tvr

#endif  // TVR_CORE_WHOLE_RUN_H
