// Steps of the Unicode converter.
#include "unicode/unicode.h"

#include <algorithm>
#include <cstring>

#include "core/stage.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "platform/utf8_sequence.h"
#include "platform/utf8_sink.h"

namespace tvr {
namespace {

// The samvruthokaram, the half-u: Unicode spells it as the u sign (or the
// letter u) followed by the virama.  After the u just read (`vowel`), a
// virama at `at` is read as the joiner that makes the half-u; returns the
// units taken.  The u + zero width joiner spelling reads as the half-u
// through the symbols.
template <class Script>
int32_t ReadHalfU(const Script& script, const SConversionByte2Word& vowel, const char16_t* at, Piece<char>& piece) {
  if (vowel.bytesLength != 1 || static_cast<unsigned char>(vowel.bytes[0]) != kTvrVowelU || *at != script.Virama())
    return 0;
  piece.Push(static_cast<char>(kTvrJoiner));
  return 1;
}

// Writing the u (`v`, its spelling already in `piece`): when the joiner of
// the half-u follows at `at`, the virama goes after the u and the joiner is
// taken.  Returns the bytes taken.
template <class Script>
int32_t WriteHalfU(const Script& script, unsigned char v, const char* at, Piece<char16_t>& piece) {
  if (v != kTvrVowelU || static_cast<unsigned char>(*at) != kTvrJoiner) return 0;
  piece.Push(script.Virama());
  return 1;
}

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
// (the first at or after its share of the text), where steps usually
// start; the first part's steps are those of one pass over the text, so if
// the last of them ends right at the next part's start, one pass starts a
// step there too and that part's steps are its steps, and so on.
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
// Parts: reading (a step's chain is a lookup longer) gains from three
// chains, writing from two.
constexpr int32_t kLongText = 1 << 14;
constexpr int kReadParts = 3;
constexpr int kWriteParts = 2;
template <int kParts, class In, class Out, class Step, class Direct>
int32_t RunInParts(const In* input, int32_t n, Out* output, int32_t capacity, Step&& step, Direct&& direct,
                     int32_t& written, int32_t stepRoom = kMaxPiece) {
  if (n < kLongText || output == nullptr) return -1;
  int32_t cuts[kParts + 1];
  cuts[0] = 0;
  cuts[kParts] = n;
  for (int k = 1; k < kParts; ++k) {
    int32_t cut = static_cast<int32_t>(int64_t{n} * k / kParts);
    if (cut <= cuts[k - 1]) cut = cuts[k - 1] + 1;
    while (cut < n - 3 && input[cut] != ' ') ++cut;
    if (cut >= n - 3) return -1;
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
    for (int k = 0; k < kParts; ++k) all = all && parts[k].at < parts[k].end;
    return all;
  };
  bool room = true;
  while (room && going()) {
    bool all = true;
    for (int k = 0; k < kParts; ++k) all = all && runs(parts[k]);
    if (all) {
      for (int32_t i = 0; i < kRun; ++i)
        for (int k = 0; k < kParts; ++k) parts[k].at += direct(parts[k].at, parts[k].out, k);
      continue;
    }
    for (int k = 0; k < kParts; ++k) room = room && stepOf(parts[k], k);
  }
  for (int k = 0; k < kParts; ++k)
    while (room && parts[k].at < parts[k].end) room = stepOf(parts[k], k);
  if (!room) return -1;
  for (int k = 0; k + 1 < kParts; ++k)
    if (parts[k].at != parts[k].end) return -1;
  int64_t made = parts[0].out - output;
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

}  // namespace

template <class Script>
inline int32_t CTvrCode_UNICODE<Script>::ReadStepOf(const Script& script, const char16_t* at, Piece<char>& piece) {
  const CByte2WordMap& special = script.special;
  const CByte2WordMap& consonants = script.consonants;
  const CByte2WordMap& vowelSigns = script.vowelSigns;
  const CByte2WordMap& independentVowels = script.independentVowels;
  const CByte2WordMap& symbols = script.symbols;
  if (const SConversionByte2Word* r = special.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength;
  }
  if (const SConversionByte2Word* r = consonants.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    const int32_t n = r->textLength;
    const char16_t w = at[n];
    if (script.IsVowelSign(w)) {
      // Consonant + vowel sign: the sign's vowel code follows the consonant.
      if (const SConversionByte2Word* s = vowelSigns.FindReverse(at + n)) {
        piece.Append(s->bytes, s->bytesLength);
        return n + s->textLength + ReadHalfU(script, *s, at + n + s->textLength, piece);
      }
      return n;  // a unit of the sign range without a pair
    }
    if (w == script.Virama()) {
      // Dead consonant.  A vowel right after the virama must stay
      // independent, so the separator keeps it off the consonant.
      const char16_t next = at[n + 1];
      if (script.IsIndependentVowel(next) || script.IsVowelSign(next)) piece.Push(static_cast<char>(kTvrSeparator));
      return n + 1;
    }
    piece.Push(static_cast<char>(kTvrVowelA));  // inherent vowel
    return n;
  }
  if (const SConversionByte2Word* r = independentVowels.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength + ReadHalfU(script, *r, at + r->textLength, piece);
  }
  if (const SConversionByte2Word* r = symbols.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength;
  }
  if (*at >= 0x20) {
    // No TvrCode code: the unit travels as an escape.
    WriteEscape(*at, piece.units);
    piece.length = kEscapeLength;
    return 1;
  }
  return CopyControlRun(at, piece);
}

template <class Script>
inline int32_t CTvrCode_UNICODE<Script>::WriteStepOf(const Script& script, const char* at, Piece<char16_t>& piece,
                                                     ChilluForm chillu) {
  const CByte2WordMap& special = script.special;
  const CByte2WordMap& consonants = script.consonants;
  const CByte2WordMap& vowelSigns = script.vowelSigns;
  const CByte2WordMap& independentVowels = script.independentVowels;
  const CByte2WordMap& symbols = script.symbols;
  const unsigned char b = static_cast<unsigned char>(*at);
  if (const SConversionByte2Word* r = special.FindForward(at)) {
    piece.Append(r->text, r->textLength);
    return r->bytesLength;
  }
  if (IsLetterCode(b)) {
    if (chillu == ChilluForm::Atomic) {
      // A dead consonant with the joiner, as its atomic chillu letter.
      if (const SConversionByte2Word* r = script.atomicChillus.FindForward(at)) {
        piece.Append(r->text, r->textLength);
        return r->bytesLength;
      }
    }
    if (const SConversionByte2Word* r = consonants.FindForward(at)) {
      piece.Append(r->text, r->textLength);
      const int32_t n = r->bytesLength;
      const unsigned char v = static_cast<unsigned char>(at[n]);
      if (v == kTvrVowelA) return n + 1;  // inherent vowel: no sign
      if (IsVowelCode(v)) {
        if (const SConversionByte2Word* s = vowelSigns.FindForward(at + n)) {
          piece.Append(s->text, s->textLength);
          return n + s->bytesLength + WriteHalfU(script, v, at + n + s->bytesLength, piece);
        }
        return n;  // a vowel without a sign is left to the next step
      }
      piece.Push(script.Virama());  // dead consonant
      return n;
    }
    if (const SConversionByte2Word* r = independentVowels.FindForward(at)) {
      piece.Append(r->text, r->textLength);
      return r->bytesLength + WriteHalfU(script, b, at + r->bytesLength, piece);
    }
  }
  if (const SConversionByte2Word* r = symbols.FindForward(at)) {
    piece.Append(r->text, r->textLength);
    return r->bytesLength;
  }
  if (b < 0x20) return CopyControlRun(at, piece);
  if (b == kTvrEscape) {
    if (const char16_t unit = ReadEscapeUnit(at)) piece.Push(unit);
    return kEscapeLength;
  }
  return 1;  // a code with no Malayalam form vanishes
}

int32_t CMal_TvrCode_UNICODE::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity,
                                          ChilluForm chillu) const {
  if (chillu == ChilluForm::Sequence) return FromTvrCode(input, length, output, capacity);
  return RunSteps(input, length, output, capacity, [this, chillu](const char* at, Piece<char16_t>& piece) {
    return WriteStepOf(*this, at, piece, chillu);
  });
}

int32_t CMal_TvrCode_UNICODE::ReadStep(const char16_t* at, Piece<char>& piece) const {
  if (const int32_t n = fast_.Read(at, piece)) return n;
  return ReadStepOf(*this, at, piece);
}

int32_t CMal_TvrCode_UNICODE::WriteStep(const char* at, Piece<char16_t>& piece, ChilluForm chillu) const {
  if (chillu == ChilluForm::Sequence)
    if (const int32_t n = fast_.Write(at, piece)) return n;
  return WriteStepOf(*this, at, piece, chillu);
}

int32_t CMal_TvrCode_UNICODE::GeneralReadStep(const char16_t* at, Piece<char>& piece) const {
  return ReadStepOf(*this, at, piece);
}

int32_t CMal_TvrCode_UNICODE::GeneralWriteStep(const char* at, Piece<char16_t>& piece) const {
  return WriteStepOf(*this, at, piece, ChilluForm::Sequence);
}

int32_t CMal_TvrCode_UNICODE::ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  auto candidate = [this](const char16_t* at, bool& takes, int32_t& consumed) -> const UnicodeFastPaths::ReadEntry& {
    return fast_.ReadCandidate(at, takes, consumed);
  };
  auto general = [this](const char16_t* at, Piece<char>& piece) { return ReadStepOf(*this, at, piece); };
  auto copies = [this](const char16_t* at, int64_t n, char* out, const char* limit, int32_t& made) {
    return fast_.ReadRun(at, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)), out, limit, made);
  };
  return RunWhole<kReadParts>(input, length, output, capacity, candidate, general, copies);
}

// A step's UTF-8 needs at most this many bytes free: three for each unit
// of its piece and for a high surrogate left waiting before it, and the
// terminator's byte that Utf8Sink keeps free.
constexpr int32_t kUtf8StepRoom = 3 * (kMaxPiece + 1) + 1;

int32_t CMal_TvrCode_UNICODE::FromTvrCodeToUtf8InParts(const char* input, char* output, int32_t capacity,
                                                        int32_t unitCapacity) const {
  // Each part's side of the UTF-8: a high surrogate waiting for the unit
  // after it, and whether the part met a zero unit (which ends the UTF-16
  // text: one pass stops there).
  struct Part {
    char16_t pending = 0;
    bool stop = false;
  } parts[kWriteParts];
  auto general = [this](const char* at, char*& out, Part& h) {
    Piece<char16_t> piece;
    const int32_t consumed = WriteStepOf(*this, at, piece, ChilluForm::Sequence);
    Utf8Sink sink(out, kUtf8StepRoom, h.pending);
    for (int32_t i = 0; i < piece.length; ++i) h.stop |= piece.units[i] == 0 || !sink.Put(piece.units[i]);
    out += sink.Written();
    h.pending = sink.PendingUnit();
    return consumed;
  };
  auto direct = [this, &general, &parts](const char* at, char*& out, int part) __attribute__((always_inline)) {
    Part& h = parts[part];
    bool takes;
    int32_t consumed;
    const UnicodeFastPaths::Utf8Entry& e = fast_.WriteUtf8Candidate(at, takes, consumed);
    if (takes && e.plain && h.pending == 0) {
      std::memcpy(out, e.bytes, UnicodeFastPaths::kUtf8Pad);  // room for it
      out += e.length;
      return consumed;
    }
    return general(at, out, h);
  };
  auto step = [&](const char* at, const char* end, char*& out, int part) {
    if (end - at > 2 || (at[1] != 0 && at[2] != 0)) return direct(at, out, part);
    return general(at, out, parts[part]);
  };
  int32_t written = 0;
  if (RunInParts<kWriteParts>(input, TextLength(input), output, capacity, step, direct, written, kUtf8StepRoom) < 0)
    return -1;
  // One pass would have stopped, or joined a surrogate across a cut, or
  // run out of UTF-16 units, which are no more than the bytes.
  for (const Part& h : parts)
    if (h.stop || h.pending != 0) return -1;
  return written < unitCapacity ? written : -1;
}

int32_t CMal_TvrCode_UNICODE::FromTvrCodeToUtf8(const char* input, char* output, int32_t capacity,
                                                int32_t unitCapacity) const {
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr || unitCapacity <= 0) return 0;
  const int32_t partsWritten = FromTvrCodeToUtf8InParts(input, output, capacity, unitCapacity);
  if (partsWritten >= 0) return partsWritten;
  output[0] = 0;
  const char* at = input;
  const char* const end = input + TextLength(input);
  int32_t units = 0;  // in the UTF-16 text, whose terminator is to fit
  Utf8Sink sink(output, capacity);
  Piece<char16_t> piece;
  while (at < end) {
    // Runs of the fast path's steps, the text and the room checked once a
    // run (a fast step takes at most two units and writes at most
    // kWritePad units, kUtf8Pad bytes copied); the first step it does not
    // take goes below.
    if (end - at > 2 * kRun + 2 && unitCapacity - units > kMaxPiece + kRun * UnicodeFastPaths::kWritePad &&
        sink.Room() > kRun * UnicodeFastPaths::kUtf8Pad && !sink.Pending()) {
      int32_t i = 0;
      for (; i < kRun; ++i) {
        bool takes;
        int32_t consumed;
        const UnicodeFastPaths::Utf8Entry& e = fast_.WriteUtf8Candidate(at, takes, consumed);
        if (!takes || !e.plain) break;
        std::memcpy(sink.At(), e.bytes, UnicodeFastPaths::kUtf8Pad);  // room for it
        sink.Advance(e.length);
        units += e.units;
        at += consumed;
      }
      if (i == kRun) continue;
    }
    const bool direct = unitCapacity - units > kMaxPiece;
    if (direct && end - at > 2 && sink.Room() > UnicodeFastPaths::kUtf8Pad && !sink.Pending()) {
      bool takes;
      int32_t consumed;
      const UnicodeFastPaths::Utf8Entry& e = fast_.WriteUtf8Candidate(at, takes, consumed);
      if (takes && e.plain) {
        std::memcpy(sink.At(), e.bytes, UnicodeFastPaths::kUtf8Pad);  // room for it
        sink.Advance(e.length);
        units += e.units;
        at += consumed;
        continue;
      }
    }
    piece.Clear();
    const int32_t consumed = WriteStepOf(*this, at, piece, ChilluForm::Sequence);
    if (!direct && units + piece.length + 1 > unitCapacity) break;
    units += piece.length;
    at += consumed;
    if (!sink.PutAll(piece.units, piece.length)) return sink.Terminate();
  }
  sink.Finish();
  return sink.Terminate();
}

int32_t CMal_TvrCode_UNICODE::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const {
  auto candidate = [this](const char* at, bool& takes, int32_t& consumed) -> const UnicodeFastPaths::WriteEntry& {
    return fast_.WriteCandidate(at, takes, consumed);
  };
  auto general = [this](const char* at, Piece<char16_t>& piece) {
    return WriteStepOf(*this, at, piece, ChilluForm::Sequence);
  };
  return RunWhole<kWriteParts>(input, length, output, capacity, candidate, general,
                  [](const char*, int64_t, char16_t*, const char16_t*, int32_t&) { return int32_t{0}; });
}

CMal_TvrCode_UNICODE::CMal_TvrCode_UNICODE() {
  special.AddPairs(unicode::kSpecial);
  independentVowels.AddPairs(unicode::kIndependentVowels);
  vowelSigns.AddPairs(unicode::kVowelSigns);
  consonants.AddPairs(unicode::kConsonants);
  symbols.AddPairs(unicode::kSymbols);
  // The atomic spelling of the chillus: the letters above, written.
  for (const WordPair& p : unicode::kSpecial)
    if (p.text[0] != 0x0D4E) atomicChillus.Add(p.bytes, p.text, MapDirection::ForwardOnly, InsertOrder::Sorted);
  fast_.Build(*this);
}

}  // namespace tvr
