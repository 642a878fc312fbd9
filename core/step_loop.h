// The loop shared by every converter operation (ToTvrCode, FromTvrCode,
// Normalise), written once here.
//
// Contract:
//  - `capacity` counts destination units, terminator included.  With a
//    capacity of 0 (or no destination) nothing is written and 0 returned.
//  - The destination is made empty first, then filled piece by piece.  A
//    step reads the source at the current position (it sees the text up to
//    its terminator, not only up to `length`) and builds one piece of at most
//    kMaxPiece units.  A piece is appended only if it fits together with the
//    terminator; the first one that does not fit ends the conversion.  So
//    the destination always ends in a terminator and holds whole pieces.
//  - `length` -1, or any value not less than the source's own length, means
//    the whole source.
//  - The result is the number of source units consumed.  It may exceed
//    `length` when the last step reads past it (an escape, a vowel sign).
#ifndef TVR_CORE_STEP_LOOP_H
#define TVR_CORE_STEP_LOOP_H

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The UTF-16 length scan reads whole aligned vectors (below), which the
// sanitizers would see reaching past the text.
#if defined(__SSE2__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TVR_VECTOR_TEXT_LENGTH 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#undef TVR_VECTOR_TEXT_LENGTH
#endif
#endif
#ifdef TVR_VECTOR_TEXT_LENGTH
#include <emmintrin.h>
#endif

namespace tvr {

// Largest piece one step may produce: it is built in a 32-unit scratch buffer.
constexpr int32_t kMaxPiece = 31;

// Longest run of control characters (0x01..0x1F) copied in one step.
constexpr int32_t kMaxControlRun = 31;

template <class Unit>
int32_t TextLength(const Unit* s) {
  int32_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Bytes: the C library's scan, many bytes at a time.
inline int32_t TextLength(const char* s) { return static_cast<int32_t>(std::strlen(s)); }

// UTF-16 units: eight at a time where the text is aligned to its units,
// from the 16-byte boundary at or before it, as the C library scans bytes:
// an aligned load stays inside the page that holds the units it reads
// for, and the bits of the units before the text are dropped.
#ifdef TVR_VECTOR_TEXT_LENGTH
inline int32_t TextLength(const char16_t* s) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(s);
  if ((address & 1u) != 0) return TextLength<char16_t>(s);
  const __m128i zero = _mm_setzero_si128();
  const char* block = reinterpret_cast<const char*>(address & ~uintptr_t{15});
  unsigned ends = static_cast<unsigned>(
                      _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero))) &
                  (0xFFFFu << (address & 15u));
  while (ends == 0) {
    block += 16;
    ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
  }
  const int bit = __builtin_ctz(ends);
  return static_cast<int32_t>((block + bit - reinterpret_cast<const char*>(s)) / 2);
}
#endif

// A step's output: up to kMaxPiece units.  A Piece of its own writes into
// its built-in scratch buffer; RunSteps points it straight at the
// destination while at least kMaxPiece + 1 units are free there, and at the
// scratch buffer near the end, where a piece may not fit.
template <class Unit>
struct Piece {
  Unit own[kMaxPiece + 1];
  Unit* units = own;
  int32_t length = 0;

  Piece() = default;
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  void Clear() { length = 0; }
  void Push(Unit u) { units[length++] = u; }
  // Through a local pointer: stores to 8-bit units may alias `length` and
  // `units` themselves, which would make the compiler reload both per unit.
  template <class Src>
  void Append(const Src* s, int32_t n) {
    Unit* d = units + length;
    for (int32_t i = 0; i < n; ++i) d[i] = static_cast<Unit>(s[i]);
    length += n;
  }
};

// What a loop adds to its steps, beyond the contract above.  NoLoopHooks
// adds nothing; a loop's own hooks have the same members:
//   kPieceUnits   the longest piece a step builds: kMaxPiece, or one more
//                 where a step puts a mark in front of a full piece (the
//                 Braille level indicator)
//   kCuts, Cut()  where kCuts, Cut() says after each step whether the
//                 output may end there; when a piece does not fit, the
//                 output goes back to the last such place (Braille writes
//                 whole words only).  Such a loop takes no copy runs.
//   Finish(piece) once the whole text is taken: what the loop's state
//                 still holds (the keyboard's held-back consonants, the
//                 level indicator of a final empty word), appended when it
//                 fits with the terminator.
struct NoLoopHooks {
  static constexpr int32_t kPieceUnits = kMaxPiece;
  static constexpr bool kCuts = false;
  bool Cut() const { return true; }
  template <class Out>
  void Finish(Piece<Out>&) const {}
};

// Runs `step(const In* at, Piece<Out>& piece) -> consumed` over the source.
// Every step must consume at least one unit.  `copies(unit)`, where it
// holds, says that the step at that unit writes the unit itself and takes
// only it, whatever follows: a run of such units is copied at once, as far
// as the pieces of one unit each would fit.  Where `copies` returns a
// number instead of a truth value, it is the one unit the step at that
// unit writes, taking only it whatever follows, or negative where that is
// not so: a run of such units is written by it the same way.
template <class In, class Out, class Step, class Copies, class Hooks>
int32_t RunSteps(const In* input, int32_t length, Out* output, int32_t capacity, Step&& step, Copies&& copies,
                 Hooks&& hooks) {
  using H = typename std::decay<Hooks>::type;
  constexpr bool kMaps = !std::is_same<decltype(copies(In{})), bool>::value;
  auto runs = [&copies](In u) {
    if constexpr (kMaps)
      return copies(u) >= 0;
    else
      return copies(u);
  };
  static_assert(H::kPieceUnits >= 1 && H::kPieceUnits <= kMaxPiece + 1, "a piece is built in 32 units");
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr) return 0;
  const int32_t actual = TextLength(input);
  if (length < 0 || length > actual) length = actual;
  int32_t pos = 0;
  int32_t written = 0;
  int32_t cutPos = 0, cutWritten = 0;  // where kCuts: the last place the output may end
  Piece<Out> piece;
  // A run of copied units, as far as pieces of one unit each fit (while one
  // unit and the terminator do); false when not even one fits.
  auto copyRun = [&]() {
    const int32_t room = capacity - written - 1;
    const int32_t limit = length - pos < room ? length - pos : room;
    if (limit <= 0) return false;
    int32_t k = 0;
    if constexpr (kMaps) {
      for (; k < limit; ++k) {
        const auto unit = copies(input[pos + k]);
        if (unit < 0) break;
        output[written + k] = static_cast<Out>(unit);
      }
    } else {
      while (k < limit && copies(input[pos + k])) {
        output[written + k] = static_cast<Out>(input[pos + k]);
        ++k;
      }
    }
    written += k;
    pos += k;
    return true;
  };
  // While more than kPieceUnits units are free, any piece fits together
  // with the terminator: steps write straight into the destination.
  const int32_t directEnd = capacity - H::kPieceUnits;
  while (pos < length && written < directEnd) {
    if constexpr (!H::kCuts) {
      if (runs(input[pos])) {
        copyRun();
        continue;
      }
    }
    piece.units = output + written;
    piece.length = 0;
    const int32_t consumed = step(input + pos, piece);
    // The contract of every step, checked in debug builds.
    assert(consumed >= 1 && piece.length >= 0 && piece.length <= H::kPieceUnits);
    written += piece.length;
    pos += consumed;
    if constexpr (H::kCuts) {
      if (hooks.Cut()) cutPos = pos, cutWritten = written;
    }
  }
  // Near the end: each piece is built aside and appended only if it fits.
  piece.units = piece.own;
  while (pos < length) {
    if constexpr (!H::kCuts) {
      if (runs(input[pos])) {
        if (!copyRun()) break;
        continue;
      }
    }
    piece.length = 0;
    const int32_t consumed = step(input + pos, piece);
    assert(consumed >= 1 && piece.length >= 0 && piece.length <= H::kPieceUnits);
    if (written + piece.length + 1 > capacity) {
      if constexpr (H::kCuts) pos = cutPos, written = cutWritten;
      break;
    }
    for (int32_t i = 0; i < piece.length; ++i) output[written + i] = piece.own[i];
    written += piece.length;
    pos += consumed;
    if constexpr (H::kCuts) {
      if (hooks.Cut()) cutPos = pos, cutWritten = written;
    }
  }
  if (pos >= length) {
    piece.units = piece.own;
    piece.length = 0;
    hooks.Finish(piece);
    assert(piece.length >= 0 && piece.length <= H::kPieceUnits);
    if (written + piece.length + 1 <= capacity) {
      for (int32_t i = 0; i < piece.length; ++i) output[written + i] = piece.own[i];
      written += piece.length;
    }
  }
  output[written] = 0;
  return pos;
}

template <class In, class Out, class Step, class Copies>
int32_t RunSteps(const In* input, int32_t length, Out* output, int32_t capacity, Step&& step, Copies&& copies) {
  return RunSteps(input, length, output, capacity, step, copies, NoLoopHooks());
}

template <class In, class Out, class Step>
int32_t RunSteps(const In* input, int32_t length, Out* output, int32_t capacity, Step&& step) {
  return RunSteps(input, length, output, capacity, step, [](In) { return false; }, NoLoopHooks());
}

// Copies the run of control characters (1..0x1F) that starts at `at`, at most
// kMaxControlRun of them, into `piece`; returns the number copied.
template <class In, class Out>
int32_t CopyControlRun(const In* at, Piece<Out>& piece) {
  int32_t n = 0;
  while (n < kMaxControlRun && at[n] != 0 && static_cast<uint32_t>(static_cast<typename std::make_unsigned<In>::type>(at[n])) < 0x20u) {
    piece.Push(static_cast<Out>(static_cast<typename std::make_unsigned<In>::type>(at[n])));
    ++n;
  }
  return n;
}

}  // namespace tvr

#endif  // TVR_CORE_STEP_LOOP_H
