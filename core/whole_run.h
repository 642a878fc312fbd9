// The whole-text loop of converters whose steps have a fast path that gives
// one entry per step (a padded piece, its length, the units it takes):
// runs of steps with the text and the room checked once a run, and a long
// text converted in parts side by side.  Its contract and result are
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

// A long text with room to spare is converted in `kParts` parts at once:
// the steps of each part make a chain of their own, and the processor runs
// the chains side by side.  Each part after the first starts at a space
// (the first at or after its share of the text, kPartCutSearch units on at
// most), where steps usually start; the first part's steps are those of
// one pass over the text, so if the last of them ends right at the next
// part's start, one pass starts a step there too and that part's steps
// are its steps, and so on.
// Otherwise, or should a part run out of its region, this gives -1 and the
// caller converts in one pass.  Each part's pieces, written to a region of
// its own, then follow the pieces of the part before.
//
// `n` is the units before which steps start (the text, terminated, may go
// on after them).  `step(at, end, out, part)` takes one step at `at` of
// part `part` ending at `end` (the text goes on after it), writing at most
// `stepRoom` units at `out`, and returns the units consumed and in `out`
// the end of its piece; `direct(at, out, part)` the same where two units
// follow `at` (DirectStep), for the runs of kRun steps where every part
// has the units and the room.  (Runs of units read alone are left to the
// steps here: checking for them costs the chains more than it saves in
// running text.)  Returns the units consumed, as RunSteps, and in
// `written` the units written before the terminator.
//
// Parts: reading and writing both gain from three chains (the UTF-16
// writer's whole text runs about 8% faster than with two; the UTF-8
// writer's the same).
constexpr int32_t kLongText = 1 << 14;
constexpr int32_t kPartCutSearch = 4096;
constexpr int kReadParts = 3;
constexpr int kWriteParts = 3;
template <int kParts, class In, class Out, class Step, class Direct>
int32_t RunInParts(const In* input, int32_t n, Out* output, int32_t capacity, Step&& step, Direct&& direct,
                     int32_t& written, int32_t stepRoom = kMaxPiece) {
  if (n < kLongText || output == nullptr) return -1;
  int32_t cuts[kParts + 1];
  cuts[0] = 0;
  cuts[kParts] = n;
  #pragma GCC unroll 4
  for (int k = 1; k < kParts; ++k) {
    int32_t cut = static_cast<int32_t>(int64_t{n} * k / kParts);
    if (cut <= cuts[k - 1]) cut = cuts[k - 1] + 1;
    // A space is looked for a little way only: a text without spaces goes
    // in one pass rather than being scanned for them.
    const int32_t searchEnd = n - 3 - cut > kPartCutSearch ? cut + kPartCutSearch : n - 3;
    while (cut < searchEnd && input[cut] != ' ') ++cut;
    if (cut >= searchEnd) return -1;
    cuts[k] = cut;
  }
  // Each part's region: 8 units for each of its units, more than the steps
  // write (an escape is five bytes for a unit, or one unit for five codes).
  struct Part {
    const In* at;
    const In* end;
    Out* out;
    Out* limit;
  };
  Part parts[kParts];
  int64_t bases[kParts];
  int64_t base = 0;
  #pragma GCC unroll 4
  for (int k = 0; k < kParts; ++k) {
    const int64_t region = 8 * static_cast<int64_t>(cuts[k + 1] - cuts[k]) + 2 * stepRoom;
    bases[k] = base;
    if (base + region + 1 > capacity) return -1;
    parts[k] = {input + cuts[k], input + cuts[k + 1], output + base, output + base + region};
    base += region;
  }
  // One step of a part; false when its region is too full for one.
  auto stepOf = [&step, stepRoom](Part& h, int part) {
    if (h.limit - h.out <= stepRoom) return false;
    h.at += step(h.at, h.end, h.out, part);
    return true;
  };
  const int64_t runRoom = int64_t{kRun} * stepRoom;
  auto runs = [runRoom](const Part& h) { return h.end - h.at > kRunUnits && h.limit - h.out > runRoom; };
  auto going = [&parts]() {
    bool all = true;
    #pragma GCC unroll 4
    for (int k = 0; k < kParts; ++k) all = all && parts[k].at < parts[k].end;
    return all;
  };
  bool room = true;
  while (room && going()) {
    bool all = true;
    #pragma GCC unroll 4
    for (int k = 0; k < kParts; ++k) all = all && runs(parts[k]);
    if (all) {
      for (int32_t i = 0; i < kRun; ++i)
        #pragma GCC unroll 4
        for (int k = 0; k < kParts; ++k) parts[k].at += direct(parts[k].at, parts[k].out, k);
      continue;
    }
    #pragma GCC unroll 4
    for (int k = 0; k < kParts; ++k) room = room && stepOf(parts[k], k);
  }
  #pragma GCC unroll 4
  for (int k = 0; k < kParts; ++k)
    while (room && parts[k].at < parts[k].end) room = stepOf(parts[k], k);
  if (!room) return -1;
  #pragma GCC unroll 4
  for (int k = 0; k + 1 < kParts; ++k)
    if (parts[k].at != parts[k].end) return -1;
  int64_t made = parts[0].out - output;
  #pragma GCC unroll 4
  for (int k = 1; k < kParts; ++k) {
    const int64_t rest = parts[k].out - (output + bases[k]);
    std::memmove(output + made, output + bases[k], static_cast<size_t>(rest) * sizeof(Out));
    made += rest;
  }
  output[made] = 0;
  written = static_cast<int32_t>(made);
  return static_cast<int32_t>(parts[kParts - 1].at - input);
}

// One step of a part for RunInParts: `candidate(at, takes, consumed)`
// the fast path's entry (UnicodeFastPaths::ReadCandidate or
// WriteCandidate), where two units follow; else `general(at, piece)`.
template <class In, class Out, class Candidate, class General>
int32_t PartStep(const In* at, const In* end, Out*& out, Candidate&& candidate, General&& general) {
  if (end - at > 2 || (at[1] != 0 && at[2] != 0)) return DirectStep(at, out, candidate, general);
  Piece<Out> piece;
  piece.units = out;
  const int32_t consumed = general(at, piece);
  out += piece.length;
  return consumed;
}

// A conversion: in `kParts` parts where RunInParts can, else by
// RunFastSteps.  `length` as RunSteps takes it: the steps start before it.
template <int kParts, class In, class Out, class Candidate, class Step, class Copies>
int32_t RunWhole(const In* input, int32_t length, Out* output, int32_t capacity, Candidate&& candidate, Step&& step,
                 Copies&& copies) {
  int32_t actual = -1;
  if (input != nullptr) {
    actual = TextLength(input);
    int32_t written;
    const int32_t taken = RunInParts<kParts>(
        input, length < 0 || length > actual ? actual : length, output, capacity,
        [&](const In* at, const In* end, Out*& out, int) { return PartStep(at, end, out, candidate, step); },
        [&](const In* at, Out*& out, int) { return DirectStep(at, out, candidate, step); }, written);
    if (taken >= 0) return taken;
  }
  return RunFastSteps(input, length, output, capacity, candidate, step, copies, actual);
}

}  // namespace tvr

#endif  // TVR_CORE_WHOLE_RUN_H
