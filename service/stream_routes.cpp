// Stream routes: every format's reader and writer as rules for the stream
// stages (core/stage.h), the same steps TvrConvert runs over whole texts.
//
// Hold-back: a stage keeps fewer than kStepReach (40) units of its input
// until more arrives or the text ends.  Besides that, state carries:
//   TVRKBD reader   up to 4 bytes of dead consonants (CTvrKbd_TvrCode::kMaxHeldBack)
//   ANSI reader     whether the last glyph was a visible virama
//   BRAILLE writer  the word's number and hyphen state, the open quotation mark
//   UTF-8 reader    nothing: a sequence is at most 4 bytes, inside the reach
//
// Losses: a writer step that writes nothing for a character (an escape that
// carries one, or a code the format has no spelling for) loses it, as does
// an ANSI or ISO15919_ANSI "?" written for an escape; the joiner and the
// separator are not characters of their own (every format marks them its
// own way, or needs no mark).  A reader step that drops an input byte no
// table knows loses it; UTF-8 replaced by U+FFFD, in either direction, is
// lost too.
#include <array>
#include "service/stream_routes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/tvrcode.h"
#include "core/whole_run.h"
#include "platform/utf8_portable.h"
#include "platform/utf8_sequence.h"
#include "service/app.h"
#include "service/routes.h"
#include "service/western_digits.h"
#include "translit/byte_step_runs.h"
#include "translit/hash_escape.h"
#include "translit/unicode_lower.h"

namespace tvr {
namespace {

unsigned char U8(char c) { return static_cast<unsigned char>(c); }

// The code point a TvrCode code at `at` stands for: an escape's unit, or
// the first unit the Unicode writer gives the code alone (the code itself
// where it gives none).  The writer's steps are fixed once it is made, so
// the 256 answers are asked of it once: a text of lost codes costs a load
// a code.
uint32_t CharacterOf(const char* at) {
  if (U8(at[0]) == kTvrEscape) return ReadEscapeUnit(at);
  static const std::array<char16_t, 256> kFirstUnits = [] {
    std::array<char16_t, 256> units{};
    for (int c = 0; c < 256; ++c) {
      const char code[2] = {static_cast<char>(c), 0};
      Piece<char16_t> piece;
      TheApp().unicode.WriteStep(code, piece);
      units[c] = piece.length > 0 ? piece.units[0] : static_cast<char16_t>(c);
    }
    return units;
  }();
  return kFirstUnits[U8(at[0])];
}

// A writer step wrote nothing for the code at `at`.
void LoseUnwritten(const char* at, Loss& loss) {
  const unsigned char code = U8(at[0]);
  if (code < 0x20 || code == kTvrJoiner || code == kTvrSeparator) return;
  const uint32_t c = CharacterOf(at);
  if (c != 0) loss.Add(c);
}

// After a writer step that wrote `written` units for the code at `at`: the
// test in the loop, the rest apart.
inline void CheckWritten(const char* at, int32_t written, Loss& loss) {
  if (written <= 0) LoseUnwritten(at, loss);
}

// After an 8-bit writer step: "?" written for an escape of a unit the
// encoding cannot hold.
void CheckQuestionMark(const char* at, const Piece<char>& piece, Loss& loss) {
  if (U8(at[0]) != kTvrEscape || piece.length != 1 || piece.units[0] != '?') return;
  const char16_t unit = ReadEscapeUnit(at);
  if (unit != u'?') loss.Add(unit);
}

// After a reader step that wrote nothing: the byte at `at` was dropped
// unless one of the reader's tables matched it (a spelling that reads as
// nothing) or it is a control character or an escape's start.
template <class... Maps>
void CheckDropped(const char* at, const Piece<char>& piece, Loss& loss, const Maps&... maps) {
  if (piece.length > 0 || U8(at[0]) < 0x20) return;
  const bool matched = (... || (maps.FindForward(at) != nullptr));
  if (!matched) loss.Add(U8(at[0]));
}

template <class... Maps>
void CheckDroppedReverse(const char* at, const Piece<char>& piece, Loss& loss, const Maps&... maps) {
  if (piece.length > 0 || U8(at[0]) < 0x20) return;
  const bool matched = (... || (maps.FindReverse(at) != nullptr));
  if (!matched) loss.Add(U8(at[0]));
}

struct NoState {};

// A converter whose steps take a table's step first, where the table
// takes it (core/code_step_table.h), has the table: the stream rules take
// it inline, asked for once when the stage is made (the table is built
// then, on its first use) rather than at every step.  NoTable where the
// converter has none.
struct NoTable {};
template <class C, class = void>
struct ReadTableOf { using Type = NoTable; };
template <class C>
struct ReadTableOf<C, decltype(void(std::declval<const C&>().ReadTable()))> { using Type = std::remove_reference_t<decltype(std::declval<const C&>().ReadTable())>; };
// A converter with WriteRuns (translit/byte_step_runs.h): its writer stage
// takes runs of them.
template <class C, class = void>
struct HasWriteRuns : std::false_type {};
template <class C>
struct HasWriteRuns<C, decltype(void(std::declval<const C&>().WriteRuns()))> : std::true_type {};
// A converter with WriteStepPastTable: its step where the table does not
// take it, for a rule that asked the table first.
template <class C, class = void>
struct HasStepPastTable : std::false_type {};
template <class C>
struct HasStepPastTable<C, decltype(void(std::declval<const C&>().WriteStepPastTable(nullptr, std::declval<Piece<char16_t>&>())))>
    : std::true_type {};
template <class C, class = void>
struct WriteTableOf { using Type = NoTable; };
template <class C>
struct WriteTableOf<C, decltype(void(std::declval<const C&>().WriteTable()))> { using Type = std::remove_reference_t<decltype(std::declval<const C&>().WriteTable())>; };

// For a rule's Direct (core/stage.h): a table entry's padded piece at
// `out`, where the table takes the step and writes something there (a step
// that writes nothing may lose a character: Step says).
template <class Unit>
TVR_ALWAYS_INLINE inline bool PutEntry(const StepEntry<Unit>* e, Unit*& out) {
  if (e == nullptr || e->length == 0) return false;
  std::memcpy(out, e->units, sizeof e->units);  // room for it
  out += e->length;
  return true;
}
// The rule's Step at `out`, its reach buffered: the rest of a Direct.
template <class Rule>
TVR_ALWAYS_INLINE inline int32_t StepAt(const Rule& rule, const typename Rule::In* at, typename Rule::Out*& out, Loss& loss) {
  Piece<typename Rule::Out> piece;
  piece.units = out;
  typename Rule::State none;
  const int32_t n = rule.Step(at, ReachOf<Rule>::value, piece, none, loss);
  out += piece.length;
  return n;
}

// For a rule's Bulk (core/stage.h): runs of a table's one-code steps
// (translit/byte_step_runs.h) that write something, `n` units buffered and
// `room` free, kUnits units stored a step.
template <class Out>
std::size_t TableRuns(const translit::ByteStepRuns<Out>& runs, const char* at, std::size_t n, Out* out,
                      std::size_t room, std::size_t& made, uint64_t* origins, uint64_t from) {
  constexpr std::size_t kUnits = translit::ByteStepRuns<Out>::kUnits;
  const int32_t limit = static_cast<int32_t>(std::min(n - 1, room / kUnits - 1));
  Out* o = out;
  const int32_t k = origins != nullptr ? runs.template TakeWritingSteps<true>(at, limit, o, origins, from)
                                       : runs.template TakeWritingSteps<false>(at, limit, o, nullptr, 0);
  made = static_cast<std::size_t>(o - out);
  return static_cast<std::size_t>(k);
}

// ---- readers: input units to TvrCode ----

struct MalTransReader {
  using In = char;
  using Out = char;
  using State = NoState;
  static constexpr bool kTwoChains = true;
  MalTransReader(const CTvrCode_MalTrans* converter)
      : c(converter), table(&converter->ReadTable()), pairs(&converter->ReadPairTable()) {}
  const CTvrCode_MalTrans* c;
  const CodeStepTable<char>* table;
  const CodePairStepTable<char>* pairs;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    // The reading tables inline where the converter's step takes them (not
    // at the accent mark), else the general step, as the converter's step
    // goes on where the tables do not take it; at the accent mark that step.
    if (at[0] == '#') return c->ReadStep(at, piece);
    int32_t n = table->Take(at, piece);
    if (n == 0) n = pairs->Take(at, piece);
    if (n == 0) n = c->GeneralReadStep(at, piece);
    if (piece.length == 0) CheckDropped(at, piece, loss, c->Special(), c->Vowels(), c->Consonants(), c->Symbols());
    return n;
  }
  TVR_ALWAYS_INLINE int32_t Direct(const char* at, char*& out, Loss& loss) const {
    // The table, as the converter's step takes it: at '#' (the accent
    // mark) only where no escape follows.
    if ((at[0] != '#' || !translit::HashEscapeFollows(at)) && PutEntry(table->Hit(at), out)) return 1;
    return StepAt(*this, at, out, loss);
  }
  // Runs of the table's steps, as the whole text's loop takes them (none
  // at the accent mark).
  static constexpr std::size_t kBulkRetry = 1;
  std::size_t Bulk(const char* at, std::size_t n, char* out, std::size_t room, std::size_t& made, uint64_t* origins,
                   uint64_t from) const {
    return TableRuns(c->ReadRuns(), at, n, out, room, made, origins, from);
  }
  void Finish(State&, Piece<char>&) const {}
};

struct TvrKbdReader {
  using In = char;
  using Out = char;
  using State = CTvrKbd_TvrCode::ReadState;
  const CTvrKbd_TvrCode* c;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State& state, Loss& loss) const {
    const int32_t held = state.length;
    const int32_t n = c->ReadStep(at, piece, state);
    if (state.length == held && at[0] != '#') CheckDropped(at, piece, loss, c->Vowels(), c->Consonants(), c->Symbols());
    return n;
  }
  void Finish(State& state, Piece<char>& piece) const { CTvrKbd_TvrCode::Flush(state, piece); }
};

struct InscriptReader {
  using In = char;
  using Out = char;
  using State = NoState;
  static constexpr bool kTwoChains = true;
  const CInscript_TvrCode* c;
  InscriptLanguage language;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->ReadStep(at, piece, language);
    CheckDropped(at, piece, loss, c->IndependentVowels(), c->VowelSigns(), c->Consonants(), c->Symbols());
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct AnsiReader {
  using In = char;
  using Out = char;
  using State = CTvrCode_ANSI::ReadState;
  const CTvrCode_ANSI* c;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State& state, Loss& loss) const {
    const int32_t n = c->ReadStep(at, piece, state);
    CheckDroppedReverse(at, piece, loss, c->Symbols(), c->IndependentVowels(), c->Consonants());
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct Iso15919AnsiReader {
  using In = char;
  using Out = char;
  using State = NoState;
  static constexpr bool kTwoChains = true;
  Iso15919AnsiReader(const CTvrCode_iso15919Ansi* converter) : c(converter), table(&converter->ReadTable()) {}
  const CTvrCode_iso15919Ansi* c;
  const CodeStepTable<char>* table;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    int32_t n = table->Take(at, piece);  // inline where the converter's step takes it
    if (n == 0) n = c->ReadStep(at, piece);
    if (piece.length == 0) CheckDroppedReverse(at, piece, loss, c->RomanizationTable());
    return n;
  }
  TVR_ALWAYS_INLINE int32_t Direct(const char* at, char*& out, Loss& loss) const {
    if (PutEntry(table->Hit(at), out)) return 1;
    return StepAt(*this, at, out, loss);
  }
  static constexpr std::size_t kBulkRetry = 1;
  std::size_t Bulk(const char* at, std::size_t n, char* out, std::size_t room, std::size_t& made, uint64_t* origins,
                   uint64_t from) const {
    return TableRuns(c->ReadRuns(), at, n, out, room, made, origins, from);
  }
  void Finish(State&, Piece<char>&) const {}
};

// The romanization readers yield codes that Malayalam does not write:
// these fold them in their own steps, as the normaliser would after them
// (TvrCodeNormaliser::Fold), one stage where there would be two.
template <class Reader>
struct Folding : Reader {
  Folding(Reader reader, const TvrCodeNormaliser* normaliser) : Reader(reader), fold(normaliser) {}
  const TvrCodeNormaliser* fold;
  TVR_ALWAYS_INLINE int32_t Step(const typename Reader::In* at, std::size_t available, Piece<char>& piece,
                                 typename Reader::State& state, Loss& loss) const {
    const int32_t from = piece.length;
    const int32_t n = Reader::Step(at, available, piece, state, loss);
    fold->Fold(piece, from);
    return n;
  }
};
// The 8-bit one also by the table and by runs: the reader's, folded after
// it, and the runs of the codes the normaliser keeps (FoldedIso15919AnsiReads).
struct FoldedIso15919AnsiReader : Folding<Iso15919AnsiReader> {
  explicit FoldedIso15919AnsiReader(const FoldedIso15919AnsiReads& reads, const CTvrCode_iso15919Ansi* converter)
      : Folding(Iso15919AnsiReader{converter}, &reads.Normaliser()), runs(&reads.Runs()) {}
  const translit::ByteStepRuns<char>* runs;
  TVR_ALWAYS_INLINE int32_t Direct(const char* at, char*& out, Loss& loss) const {
    char* const start = out;
    const int32_t n = Iso15919AnsiReader::Direct(at, out, loss);
    Piece<char> piece;
    piece.units = start;
    piece.length = static_cast<int32_t>(out - start);
    fold->Fold(piece);
    out = start + piece.length;
    return n;
  }
  std::size_t Bulk(const char* at, std::size_t n, char* out, std::size_t room, std::size_t& made, uint64_t* origins,
                   uint64_t from) const {
    return TableRuns(*runs, at, n, out, room, made, origins, from);
  }
};

// A reader that writes something for every unit it takes (the Unicode,
// collation and ISO 15919 readers): its converter's ReadStep, or where
// `kFastPath` its fast path's candidate entry inline (as the whole text's
// loop takes it, with no branch on which entry) and the general step where
// the entry does not take the step.
template <class Converter, class InUnit, bool kFastPath = false>
struct PlainReader {
  using In = InUnit;
  using Out = char;
  using State = NoState;
  static constexpr bool kLossless = true;
  static constexpr bool kTwoChains = true;
  using Table = typename ReadTableOf<Converter>::Type;
  static constexpr bool kTable = !std::is_same<Table, NoTable>::value;
  PlainReader(const Converter* converter) : c(converter) {
    if constexpr (kTable) table = &converter->ReadTable();
  }
  const Converter* c;
  const Table* table = nullptr;
  TVR_ALWAYS_INLINE int32_t Step(const InUnit* at, std::size_t available, Piece<char>& piece, State&,
                                 [[maybe_unused]] Loss& loss) const {
    if constexpr (kFastPath) {
      if (available >= 2) {  // at[2] is buffered, or the window's terminator
        char* out = piece.units + piece.length;
        const int32_t n = Direct(at, out, loss);
        piece.length = static_cast<int32_t>(out - piece.units);
        return n;
      }
    }
    if constexpr (kTable) {
      if (const int32_t n = table->Take(at, piece)) return n;  // inline where the converter's step takes it
    }
    return c->ReadStep(at, piece);
  }
  // Where `kFastPath`: the fast path's entry straight at `out`, as the whole
  // text's loop takes it (DirectStep), where at[2] is buffered.
  template <bool kFast = kFastPath, class = std::enable_if_t<kFast>>
  TVR_ALWAYS_INLINE int32_t Direct(const InUnit* at, char*& out, Loss&) const {
    return DirectStep(
        at, out,
        [this](const InUnit* a, bool& takes, int32_t& consumed) -> const auto& {
          return c->FastPaths().ReadCandidate(a, takes, consumed);
        },
        [this](const InUnit* a, Piece<char>& piece) { return c->GeneralReadStep(a, piece); });
  }
  void Finish(State&, Piece<char>&) const {}
};
// The Unicode reader: the ASCII units read alone, whatever follows, go by
// runs (UnicodeFastPaths::ReadUnitPiece); in a batch, the fast path's
// entry straight into the window, as the whole text's loop takes it.
struct UnicodeReader : PlainReader<CMal_TvrCode_UNICODE, char16_t, true> {
  using PlainReader::PlainReader;
  static constexpr int kChains = 3;
  static constexpr std::size_t kAlonePad = UnicodeFastPaths::kReadPad;
  int32_t Alone(char16_t u, const char*& units) const { return c->FastPaths().ReadUnitPiece(u, units); }
};
using Iso15919Reader = PlainReader<CTvrCode_iso15919, char16_t>;

// The collation code: runs of units that read as one code each at once.
struct CollCodeReader : PlainReader<CTvrCode_CollCode, char16_t> {
  using PlainReader::PlainReader;
  int32_t Maps(char16_t u) const { return c->CodeByUnit(u); }
};
// ISO 15919 is read lower-cased: this stage lowers, the next reads.  Units
// that lower to themselves (most of a romanized text) go by runs.
struct LowerCase {
  using In = char16_t;
  using Out = char16_t;
  using State = NoState;
  static constexpr bool kLossless = true;
  const uint64_t* invariant = LowerInvariantUnits();
  bool Copies(char16_t u) const { return LowersToItself(invariant, u); }
  TVR_ALWAYS_INLINE int32_t Step(const char16_t* at, std::size_t available, Piece<char16_t>& piece, State&, Loss&) const {
    int32_t consumed = 0;
    piece.length = LowerCaseNext(at, available < 2 ? static_cast<int32_t>(available) : 2, piece.units, &consumed);
    return consumed;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};


struct Normalise {
  using In = char;
  using Out = char;
  using State = NoState;
  static constexpr bool kLossless = true;
  const TvrCodeNormaliser* c;
  bool Copies(char b) const { return c->Copies(U8(b)); }
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss&) const { return c->Step(at, piece); }
  // The runs it copies, eight codes at a time where it can.
  std::size_t CopiedRun(const char* at, std::size_t n) const {
    return static_cast<std::size_t>(c->CopiedRun(at, static_cast<int32_t>(n)));
  }
  void Finish(State&, Piece<char>&) const {}
};

struct Utf8Decode {
  using In = char;
  using Out = char16_t;
  struct State {
    uint8_t unitOffsets[kMaxPiece + 1];  // where each unit's character began
  };
  // Bytes a step decodes at most: a run of characters stays inside the reach.
  static constexpr std::size_t kRun = kStepReach - platform::kMaxUtf8Sequence;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t available, Piece<char16_t>& piece, State& state, Loss& loss) const {
    // A run of ASCII and of well-formed three-byte characters (after 0xE0
    // the second byte is 0xA0..0xBF, after 0xED 0x80..0x9F), decoded as
    // DecodeUtf8Sequence decodes them, several to a step; with three bytes
    // left, without a branch on which of the two it is (Malayalam words,
    // ASCII spaces), as platform::Utf8ToUtf16 takes them.  Anything else
    // one at a time below.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
    const std::size_t limit = available < kRun ? available : kRun;
    std::size_t i = 0;
    int32_t w = 0;
    while (w < kMaxPiece) {
      const unsigned char b = p[i];
      if (i + 3 <= limit) {
        const unsigned c1 = p[i + 1], c2 = p[i + 2];
        const bool ascii = b < 0x80;
        const bool three = (b & 0xF0u) == 0xE0u && (c1 & 0xC0u) == 0x80u && (c2 & 0xC0u) == 0x80u &&
                           (b != 0xE0 || c1 >= 0xA0) && (b != 0xED || c1 < 0xA0);
        if (!ascii && !three) break;
        const unsigned wide = ((b & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
        state.unitOffsets[w] = static_cast<uint8_t>(i);
        piece.units[w++] = static_cast<char16_t>(ascii ? b : wide);
        i += ascii ? 1 : 3;
      } else if (b < 0x80 && i + 1 <= limit) {
        state.unitOffsets[w] = static_cast<uint8_t>(i);
        piece.units[w++] = b;
        i += 1;
      } else {
        break;
      }
    }
    if (w > 0) {
      piece.length = w;
      return static_cast<int32_t>(i);
    }
    state.unitOffsets[0] = state.unitOffsets[1] = 0;
    bool replaced = false;
    const int32_t n = platform::DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(at), available, piece.units,
                                                   piece.length, replaced);
    if (replaced) loss.Add(0xFFFD);
    return n;
  }
  // Runs of well-formed text, 64 bytes at a time, as platform::Utf8ToUtf16
  // decodes them; each unit from its character's first byte.  Where a
  // block takes nothing, the next try is 16 bytes on.
  static constexpr std::size_t kBulkRetry = 16;
  std::size_t Bulk(const char* at, std::size_t n, char16_t* out, std::size_t room, std::size_t& made,
                   uint64_t* origins, uint64_t from) const {
    int32_t units = 0;
    const int32_t taken = platform::portable::Utf8BlocksToUtf16(
        at, static_cast<int32_t>(std::min<std::size_t>(n, kWindowUnits)), out,
        static_cast<int32_t>(std::min<std::size_t>(room, kWindowUnits)), units);
    made = static_cast<std::size_t>(units);
    if (origins != nullptr) platform::portable::Utf8OffsetsOf(out, made, from, origins);
    return static_cast<std::size_t>(taken);
  }
  void Finish(State&, Piece<char16_t>&) const {}
};

// ---- writers: TvrCode to output units ----




// A writer with no state: its converter's WriteStep, and the losses of a
// step that wrote nothing (or, where `kQuestionMark`, "?" for an escape).
template <class Converter, class OutUnit, bool kQuestionMark = false>
struct PlainWriter {
  using In = char;
  using Out = OutUnit;
  using State = NoState;
  static constexpr bool kTwoChains = true;
  using Table = typename WriteTableOf<Converter>::Type;
  static constexpr bool kTable = !std::is_same<Table, NoTable>::value;
  PlainWriter(const Converter* converter) : c(converter) {
    if constexpr (kTable) table = &converter->WriteTable();
  }
  const Converter* c;
  const Table* table = nullptr;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<OutUnit>& piece, State&, Loss& loss) const {
    int32_t n = 0;
    if constexpr (kTable) n = table->Take(at, piece);  // inline, as above
    if (n == 0) n = c->WriteStep(at, piece);
    CheckWritten(at, piece.length, loss);
    if constexpr (kQuestionMark) CheckQuestionMark(at, piece, loss);
    return n;
  }
  // In a batch: the table's entry straight into the window (it has none
  // for an escape, so no "?" to check), else Step there.
  template <bool kHasTable = kTable, class = std::enable_if_t<kHasTable>>
  TVR_ALWAYS_INLINE int32_t Direct(const char* at, OutUnit*& out, Loss& loss) const {
    if (const StepEntry<OutUnit>* e = table->Hit(at)) {  // no entry is an escape's: no "?" to check
      const int32_t length = e->length;
      std::memcpy(out, e->units, sizeof e->units);  // room for it
      out += length;
      CheckWritten(at, length, loss);
      return 1;
    }
    // The converter's step, the table asked once.
    Piece<OutUnit> piece;
    piece.units = out;
    int32_t n;
    if constexpr (HasStepPastTable<Converter>::value)
      n = c->WriteStepPastTable(at, piece);
    else
      n = c->WriteStep(at, piece);
    out += piece.length;
    CheckWritten(at, piece.length, loss);
    if constexpr (kQuestionMark) CheckQuestionMark(at, piece, loss);
    return n;
  }
  // Where the converter has them, runs of its table's steps.
  static constexpr std::size_t kBulkRetry = 1;
  template <bool kRuns = HasWriteRuns<Converter>::value, class = std::enable_if_t<kRuns>>
  std::size_t Bulk(const char* at, std::size_t n, OutUnit* out, std::size_t room, std::size_t& made,
                   uint64_t* origins, uint64_t from) const {
    return TableRuns(c->WriteRuns(), at, n, out, room, made, origins, from);
  }
  void Finish(State&, Piece<OutUnit>&) const {}
};
using MalTransWriter = PlainWriter<CTvrCode_MalTrans, char>;
using AnsiWriter = PlainWriter<CTvrCode_ANSI, char, true>;
using Iso15919AnsiWriter = PlainWriter<CTvrCode_iso15919Ansi, char, true>;
// The collation code: runs of codes that write one unit each at once.
struct CollCodeWriter : PlainWriter<CTvrCode_CollCode, char16_t> {
  using PlainWriter::PlainWriter;
  int32_t Maps(char b) const { return c->UnitByCode(U8(b)); }
};
using Iso15919Writer = PlainWriter<CTvrCode_iso15919, char16_t>;

struct UnicodeWriter {
  using In = char;
  using Out = char16_t;
  using State = NoState;
  static constexpr bool kTwoChains = true;
  const CMal_TvrCode_UNICODE* c;
  ChilluForm chillu;
  // The fast path's candidate entry inline, as PlainReader's (Direct).
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t available, Piece<char16_t>& piece, State&, Loss& loss) const {
    if (chillu == ChilluForm::Sequence && available < 2) {  // the candidate reads at[2]
      const int32_t n = c->WriteStep(at, piece, chillu);
      CheckWritten(at, piece.length, loss);
      return n;
    }
    char16_t* out = piece.units + piece.length;
    const int32_t n = Direct(at, out, loss);
    piece.length = static_cast<int32_t>(out - piece.units);
    return n;
  }
  TVR_ALWAYS_INLINE int32_t Direct(const char* at, char16_t*& out, Loss& loss) const {
    if (chillu == ChilluForm::Sequence) {
      bool takes;
      int32_t consumed;
      const UnicodeFastPaths::WriteEntry& e = c->FastPaths().WriteCandidate(at, takes, consumed);
      if (takes) {
        std::memcpy(out, e.units, sizeof e.units);  // room for it
        out += e.length;
        CheckWritten(at, e.length, loss);
        return consumed;
      }
    }
    Piece<char16_t> piece;
    piece.units = out;
    const int32_t n = chillu == ChilluForm::Sequence ? c->GeneralWriteStep(at, piece) : c->WriteStep(at, piece, chillu);
    out += piece.length;
    CheckWritten(at, piece.length, loss);
    return n;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};



struct BrailleWriter {
  using In = char;
  using Out = char;
  struct State {
    CTvrCode_Braille::WriteState braille;
    int32_t clear = 0;  // bytes ahead known to hold no separator
  };
  const CTvrCode_Braille* c;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t available, Piece<char>& piece, State& state, Loss& loss) const {
    const bool indicator = state.braille.atWordStart && (state.braille.options & (CTvrCode_Braille::OptionSubscript |
                                                                                  CTvrCode_Braille::OptionSuperscript));
    // The bytes up to and including the next separator, as far as a step
    // may look.
    const int32_t limit = static_cast<int32_t>(available < kStepReach ? available : kStepReach);
    const int32_t n = c->WriteStepInText(at, limit, piece, state.braille, state.clear);
    CheckWritten(at, piece.length - (indicator ? 1 : 0), loss);
    return n;
  }
  void Finish(State& state, Piece<char>& piece) const { CTvrCode_Braille::Finish(state.braille, piece); }
};

// The digits option WESTERN (service/western_digits.h): WesternDigitsRead
// after a reader and WesternDigitsWrite before a writer of a format that
// spells digits in ASCII.
template <int32_t (*Filter)(const char*, Piece<char>&)>
struct TvrCodeFilter {
  using In = char;
  using Out = char;
  using State = NoState;
  static constexpr bool kLossless = true;
  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss&) const { return Filter(at, piece); }
  void Finish(State&, Piece<char>&) const {}
};


// UTF-8 out in one stage: a UTF-16 writer's pieces encoded as
// platform::Utf16ToUtf8 encodes the whole UTF-16 text (a lone surrogate is
// U+FFFD, and lost).  A pair may be split between two steps, a high
// surrogate ending one piece and a low one starting the next (an escape of
// each half): such a step takes the step after it too, so the rule reaches
// two steps' units.  Where `kFastPath` (the Unicode writer with the chillus
// as sequences), the fast path's entry in UTF-8 inline, as the whole text's
// loop takes it, and the UTF-16 step where it does not take the step.
template <class Writer16, bool kFastPath = false>
struct Utf8Writer {
  using In = char;
  using Out = char;
  using State = NoState;
  static constexpr bool kTwoChains = true;
  static constexpr std::size_t kReach = 2 * kStepReach;
  // Two pieces, each unit three bytes at most (four for a pair of two).
  static constexpr std::size_t kPieceUnits = 2 * 3 * static_cast<std::size_t>(kMaxPiece);
  static constexpr std::size_t kGrowth = 3;
  Writer16 utf16;

  static bool High(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
  static bool Low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

  TVR_ALWAYS_INLINE int32_t Step(const char* at, std::size_t available, Piece<char>& piece, State& state,
                                 Loss& loss) const {
    if constexpr (kFastPath) {
      if (utf16.chillu == ChilluForm::Sequence && available >= 2) {  // at[2] is buffered, or the terminator
        bool takes;
        int32_t consumed;
        const UnicodeFastPaths::Utf8Entry& e = utf16.c->FastPaths().WriteUtf8Candidate(at, takes, consumed);
        if (takes && e.plain) {
          const int32_t length = piece.length;  // read before the piece's units are stored
          std::memcpy(piece.units + length, e.bytes, sizeof e.bytes);  // room for it
          piece.length = length + e.length;
          CheckWritten(at, e.units, loss);
          return consumed;
        }
      }
    }
    return Utf16Step(at, available, piece, state, loss);
  }
  // In a batch: the Unicode writer's UTF-8 entry, or the ISO 15919
  // writer's table entry in UTF-8, straight into the window.
  TVR_ALWAYS_INLINE int32_t Direct(const char* at, char*& out, Loss& loss) const {
    if constexpr (kFastPath) {
      if (utf16.chillu == ChilluForm::Sequence) {
        bool takes;
        int32_t consumed;
        const UnicodeFastPaths::Utf8Entry& e = utf16.c->FastPaths().WriteUtf8Candidate(at, takes, consumed);
        if (takes && e.plain && e.units > 0) {
          std::memcpy(out, e.bytes, sizeof e.bytes);  // room for it
          out += e.length;
          return consumed;
        }
      }
    } else if constexpr (std::is_same<Writer16, Iso15919Writer>::value) {
      const unsigned char b0 = U8(at[0]);
      const CTvrCode_iso15919::Utf8Entry& e = utf16.c->WriteUtf8Entry(b0);
      if (e.plain && e.units > 0 && utf16.table->Takes(b0, U8(at[1]))) {
        std::memcpy(out, e.bytes, sizeof e.bytes);  // room for it
        out += e.length;
        return 1;
      }
    }
    return StepAt(*this, at, out, loss);
  }
  // Where the UTF-16 writer is ISO 15919's: runs of its table's steps, each
  // piece in UTF-8 (kUtf8Pad bytes stored a step).  The last stage: no
  // offsets go on.
  static constexpr std::size_t kBulkRetry = 1;
  template <bool kIso = std::is_same<Writer16, Iso15919Writer>::value, class = std::enable_if_t<kIso>>
  std::size_t Bulk(const char* at, std::size_t n, char* out, std::size_t room, std::size_t& made, uint64_t*,
                   uint64_t) const {
    constexpr std::size_t kPad = CTvrCode_iso15919::kUtf8Pad;
    const std::size_t limit = std::min(n - 1, room / kPad - 1);
    const translit::ByteStepRuns<char16_t>& runs = utf16.c->WriteRuns();
    const CTvrCode_iso15919::Utf8Entry* const entries = utf16.c->WriteUtf8Entries();
    char* o = out;
    std::size_t k = 0;
    // Each code read once, the next step's code kept (the stores may alias
    // the input).
    unsigned b0 = U8(at[0]);
    for (; k < limit; ++k) {
      const unsigned b1 = U8(at[k + 1]);
      const CTvrCode_iso15919::Utf8Entry& e = entries[b0];
      if (((e.runs >> runs.ClassOf(static_cast<unsigned char>(b1))) & 1u) == 0) break;
      std::memcpy(o, e.bytes, kPad);  // room for it
      o += e.length;
      b0 = b1;
    }
    made = static_cast<std::size_t>(o - out);
    return k;
  }
  // The UTF-16 writer's step, its piece encoded.
  int32_t Utf16Step(const char* at, std::size_t available, Piece<char>& piece, State& state, Loss& loss) const {
    Piece<char16_t> units;
    int32_t n = utf16.Step(at, available, units, state, loss);
    unsigned char* const o = reinterpret_cast<unsigned char*>(piece.units + piece.length);
    int32_t made = 0;
    const int32_t length = units.length;
    for (int32_t i = 0; i < length;) {
      const char16_t u = units.units[i];
      if (u < 0x80) {  // ASCII (romanized text): a byte each
        o[made++] = static_cast<unsigned char>(u);
        ++i;
        continue;
      }
      if (i + 1 == length && High(u) && static_cast<std::size_t>(n) < available) {
        // The next step's piece, where it starts with the low half.  Taken,
        // it loses nothing (it wrote a unit).
        Piece<char16_t> next;
        LossLog none;
        Loss quiet(none, 0);
        const int32_t m = utf16.Step(at + n, available - n, next, state, quiet);
        if (next.length > 0 && Low(next.units[0])) {
          units.units[i + 1] = next.units[0];
          int32_t bytes;
          bool replaced;
          platform::EncodeUtf8Sequence(units.units + i, 2, o + made, bytes, replaced);
          made += bytes;
          made += Encode(next.units + 1, next.length - 1, o + made, loss);
          n += m;
          break;
        }
      }
      int32_t bytes;
      bool replaced;
      i += platform::EncodeUtf8Sequence(units.units + i, static_cast<std::size_t>(length - i), o + made, bytes,
                                        replaced);
      made += bytes;
      if (replaced) loss.Add(u);
    }
    piece.length += made;
    return n;
  }
  // `n` units at `s` into `o`; returns the bytes.
  static int32_t Encode(const char16_t* s, int32_t n, unsigned char* o, Loss& loss) {
    int32_t made = 0;
    for (int32_t i = 0; i < n;) {
      int32_t bytes;
      bool replaced;
      const char16_t u = s[i];
      i += platform::EncodeUtf8Sequence(s + i, static_cast<std::size_t>(n - i), o + made, bytes, replaced);
      made += bytes;
      if (replaced) loss.Add(u);
    }
    return made;
  }
  void Finish(State&, Piece<char>&) const {}
};

}  // namespace

// Adds stages in reverse order: each new one writes into the input window
// of the one added before it.
class StageBuilder {
 public:
  explicit StageBuilder(StreamPipeline& p) : p_(p) {}

  template <class Rule>
  Window<typename Rule::In>* Add(const Rule& rule, Window<typename Rule::Out>* out,
                                 typename Rule::State start = typename Rule::State()) {
    if (out == nullptr) return nullptr;
    std::unique_ptr<StepStage<Rule>> stage(new (std::nothrow) StepStage<Rule>(rule, start, out));
    if (stage == nullptr || !stage->Allocate()) return nullptr;
    Window<typename Rule::In>* in = &stage->Input();
    p_.stages.push_back(std::move(stage));
    return in;
  }

 private:
  StreamPipeline& p_;
};

namespace stream {

// ---- writers: the stages from TvrCode to the output window ----

Window<char>* MalTransOut(StageBuilder& b, const ConversionOptions&, StreamPipeline& p) {
  return b.Add(MalTransWriter{&TheApp().malTrans}, &p.output8);
}
// TVRCODE out: the stage before writes the stream's output window itself.
Window<char>* TvrCodeOut(StageBuilder&, const ConversionOptions&, StreamPipeline& p) { return &p.output8; }
Window<char>* AnsiOut(StageBuilder& b, const ConversionOptions&, StreamPipeline& p) {
  return b.Add(AnsiWriter{&TheApp().ansi}, &p.output8);
}
Window<char>* UnicodeOut(StageBuilder& b, const ConversionOptions& options, StreamPipeline& p) {
  return b.Add(UnicodeWriter{&TheApp().unicode, options.chillu}, &p.output16);
}
Window<char>* Utf8Out(StageBuilder& b, const ConversionOptions& options, StreamPipeline& p) {
  return b.Add(Utf8Writer<UnicodeWriter, true>{{&TheApp().unicode, options.chillu}}, &p.output8);
}
Window<char>* CollCodeOut(StageBuilder& b, const ConversionOptions&, StreamPipeline& p) {
  return b.Add(CollCodeWriter{&TheApp().collation}, &p.output16);
}
Window<char>* Iso15919AnsiOut(StageBuilder& b, const ConversionOptions&, StreamPipeline& p) {
  return b.Add(Iso15919AnsiWriter{&TheApp().iso15919Ansi}, &p.output8);
}
Window<char>* Iso15919Out(StageBuilder& b, const ConversionOptions&, StreamPipeline& p) {
  return b.Add(Iso15919Writer{&TheApp().iso15919}, &p.output16);
}
Window<char>* Iso15919Utf8Out(StageBuilder& b, const ConversionOptions&, StreamPipeline& p) {
  return b.Add(Utf8Writer<Iso15919Writer>{{&TheApp().iso15919}}, &p.output8);
}
Window<char>* BrailleOut(StageBuilder& b, const ConversionOptions& options, StreamPipeline& p) {
  return b.Add(BrailleWriter{&TheApp().braille}, &p.output8, BrailleWriter::State{CTvrCode_Braille::Start(options)});
}

// ---- readers: the stages from the input window to TvrCode ----
// The romanization and INSCRIPT readers yield codes that Malayalam does not
// write; the normaliser folds them (the romanizations' in their own steps).

bool MalTransIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input8 = b.Add(MalTransReader{&TheApp().malTrans}, tvr)) != nullptr;
}
bool TvrKbdIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input8 = b.Add(TvrKbdReader{&TheApp().tvrKbd}, tvr)) != nullptr;
}
bool InscriptIn(StageBuilder& b, const ConversionOptions& options, Window<char>* tvr, StreamPipeline& p) {
  const CTvr_KorivaApp& app = TheApp();
  p.input8 = b.Add(InscriptReader{&app.inscript, options.language}, b.Add(Normalise{&app.normaliser}, tvr));
  return p.input8 != nullptr;
}
bool TvrCodeIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input8 = b.Add(Normalise{&TheApp().normaliser}, tvr)) != nullptr;
}
bool AnsiIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input8 = b.Add(AnsiReader{&TheApp().ansi}, tvr)) != nullptr;
}
bool UnicodeIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input16 = b.Add(UnicodeReader{&TheApp().unicode}, tvr)) != nullptr;
}
bool Utf8In(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input8 = b.Add(Utf8Decode{}, b.Add(UnicodeReader{&TheApp().unicode}, tvr))) != nullptr;
}
bool CollCodeIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  return (p.input16 = b.Add(CollCodeReader{&TheApp().collation}, tvr)) != nullptr;
}
bool Iso15919AnsiIn(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  const CTvr_KorivaApp& app = TheApp();
  p.input8 = b.Add(FoldedIso15919AnsiReader{app.iso15919AnsiFolded, &app.iso15919Ansi}, tvr);
  return p.input8 != nullptr;
}
bool Iso15919In(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  const CTvr_KorivaApp& app = TheApp();
  p.input16 = b.Add(LowerCase{}, b.Add(Folding<Iso15919Reader>{Iso15919Reader{&app.iso15919}, &app.normaliser}, tvr));
  return p.input16 != nullptr;
}
bool Iso15919Utf8In(StageBuilder& b, const ConversionOptions&, Window<char>* tvr, StreamPipeline& p) {
  const CTvr_KorivaApp& app = TheApp();
  p.input8 = b.Add(Utf8Decode{},
                   b.Add(LowerCase{}, b.Add(Folding<Iso15919Reader>{Iso15919Reader{&app.iso15919}, &app.normaliser}, tvr)));
  return p.input8 != nullptr;
}

}  // namespace stream

bool BuildStreamPipeline(Format from, Format to, const ConversionOptions& options, StreamPipeline& p) {
  p.stages.clear();
  p.input8 = nullptr;
  p.input16 = nullptr;
  if (!(IsUtf16Format(to) ? p.output16.Allocate(Window<char16_t>::Origins::kNone) : p.output8.Allocate(Window<char>::Origins::kNone))) return false;
  const StreamWriter write = kFormatDescriptors[static_cast<int>(to)].writeStream;
  const StreamReader read = kFormatDescriptors[static_cast<int>(from)].readStream;
  if (write == nullptr || read == nullptr) return false;
  StageBuilder b(p);
  Window<char>* tvr = write(b, options, p);
  if (options.digits == DigitMeaning::Western) {
    if (SpellsDigitsInAscii(to)) tvr = b.Add(TvrCodeFilter<WesternDigitsWrite>{}, tvr);
    if (SpellsDigitsInAscii(from)) tvr = b.Add(TvrCodeFilter<WesternDigitsRead>{}, tvr);
  }
  if (tvr == nullptr || !read(b, options, tvr, p)) return false;
  // The input window's offsets run in a row: none are stored.
  if (!(p.input16 != nullptr ? p.input16->Allocate(Window<char16_t>::Origins::kInARow)
                             : p.input8->Allocate(Window<char>::Origins::kInARow)))
    return false;
  // Added from the output back: run from the input on.
  std::reverse(p.stages.begin(), p.stages.end());
  // A window keeps its units' offsets only where a stage from its own on
  // may lose something.
  for (auto stage = p.stages.rbegin(); stage != p.stages.rend() && (*stage)->Lossless(); ++stage)
    (*stage)->ForgetOrigins();
  return true;
}

}  // namespace tvr
