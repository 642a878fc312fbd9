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
#include "service/stream_routes.h"

#include <algorithm>
#include <new>

#include "core/tvrcode.h"
#include "platform/utf8_sequence.h"
#include "service/app.h"
#include "translit/unicode_lower.h"

namespace tvr {
namespace {

unsigned char U8(char c) { return static_cast<unsigned char>(c); }

// The code point a TvrCode code at `at` stands for: an escape's unit, or
// the first unit the Unicode writer gives the code.
uint32_t CharacterOf(const char* at) {
  if (U8(at[0]) == kTvrEscape) return ReadEscapeUnit(at);
  const char code[2] = {at[0], 0};
  Piece<char16_t> piece;
  TheApp().unicode.WriteStep(code, piece);
  return piece.length > 0 ? piece.units[0] : U8(at[0]);
}

// After a writer step that wrote `written` units for the code at `at`.
void CheckWritten(const char* at, int32_t written, Loss& loss) {
  if (written > 0) return;
  const unsigned char code = U8(at[0]);
  if (code < 0x20 || code == kTvrJoiner || code == kTvrSeparator) return;
  const uint32_t c = CharacterOf(at);
  if (c != 0) loss.Add(c);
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

// ---- readers: input units to TvrCode ----

struct MalTransReader {
  using In = char;
  using Out = char;
  using State = NoState;
  const CTvrCode_MalTrans* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->ReadStep(at, piece);
    if (at[0] != '#') CheckDropped(at, piece, loss, c->Special(), c->Vowels(), c->Consonants(), c->Symbols());
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct TvrKbdReader {
  using In = char;
  using Out = char;
  using State = CTvrKbd_TvrCode::ReadState;
  const CTvrKbd_TvrCode* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State& state, Loss& loss) const {
    const int32_t held = state.length;
    const int32_t n = c->Step(at, piece, state);
    if (state.length == held && at[0] != '#') CheckDropped(at, piece, loss, c->Vowels(), c->Consonants(), c->Symbols());
    return n;
  }
  void Finish(State& state, Piece<char>& piece) const { CTvrKbd_TvrCode::Flush(state, piece); }
};

struct InscriptReader {
  using In = char;
  using Out = char;
  using State = NoState;
  const CInscript_TvrCode* c;
  InscriptLanguage language;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->Step(at, piece, language);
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
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State& state, Loss& loss) const {
    const int32_t n = c->ConvertUnitToTvrCode(at, piece, state);
    CheckDroppedReverse(at, piece, loss, c->Symbols(), c->IndependentVowels(), c->Consonants());
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct Iso15919AnsiReader {
  using In = char;
  using Out = char;
  using State = NoState;
  const CTvrCode_iso15919Ansi* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->ReadStep(at, piece);
    CheckDroppedReverse(at, piece, loss, c->RomanizationTable());
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct UnicodeReader {
  using In = char16_t;
  using Out = char;
  using State = NoState;
  const CMal_TvrCode_UNICODE* c;
  int32_t Step(const char16_t* at, std::size_t, Piece<char>& piece, State&, Loss&) const {
    return c->ReadStep(at, piece);
  }
  void Finish(State&, Piece<char>&) const {}
};

struct CollCodeReader {
  using In = char16_t;
  using Out = char;
  using State = NoState;
  const CTvrCode_CollCode* c;
  int32_t Step(const char16_t* at, std::size_t, Piece<char>& piece, State&, Loss&) const {
    return c->ReadStep(at, piece);
  }
  void Finish(State&, Piece<char>&) const {}
};

// ISO 15919 is read lower-cased: this stage lowers, the next reads.
struct LowerCase {
  using In = char16_t;
  using Out = char16_t;
  using State = NoState;
  int32_t Step(const char16_t* at, std::size_t available, Piece<char16_t>& piece, State&, Loss&) const {
    int32_t consumed = 0;
    piece.length = LowerCaseNext(at, available < 2 ? static_cast<int32_t>(available) : 2, piece.units, &consumed);
    return consumed;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};

struct Iso15919Reader {
  using In = char16_t;
  using Out = char;
  using State = NoState;
  const CTvrCode_iso15919* c;
  int32_t Step(const char16_t* at, std::size_t, Piece<char>& piece, State&, Loss&) const {
    return c->ReadStep(at, piece);
  }
  void Finish(State&, Piece<char>&) const {}
};

struct Normalise {
  using In = char;
  using Out = char;
  using State = NoState;
  const TvrCodeNormaliser* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss&) const { return c->Step(at, piece); }
  void Finish(State&, Piece<char>&) const {}
};

struct Utf8Decode {
  using In = char;
  using Out = char16_t;
  using State = NoState;
  int32_t Step(const char* at, std::size_t available, Piece<char16_t>& piece, State&, Loss& loss) const {
    bool replaced = false;
    const int32_t n = platform::DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(at), available, piece.units,
                                                   piece.length, replaced);
    if (replaced) loss.Add(0xFFFD);
    return n;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};

// ---- writers: TvrCode to output units ----

struct MalTransWriter {
  using In = char;
  using Out = char;
  using State = NoState;
  const CTvrCode_MalTrans* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->WriteStep(at, piece);
    CheckWritten(at, piece.length, loss);
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct AnsiWriter {
  using In = char;
  using Out = char;
  using State = NoState;
  const CTvrCode_ANSI* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->ConvertUnitFromTvrCode(at, piece);
    CheckWritten(at, piece.length, loss);
    CheckQuestionMark(at, piece, loss);
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct Iso15919AnsiWriter {
  using In = char;
  using Out = char;
  using State = NoState;
  const CTvrCode_iso15919Ansi* c;
  int32_t Step(const char* at, std::size_t, Piece<char>& piece, State&, Loss& loss) const {
    const int32_t n = c->WriteStep(at, piece);
    CheckWritten(at, piece.length, loss);
    CheckQuestionMark(at, piece, loss);
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct UnicodeWriter {
  using In = char;
  using Out = char16_t;
  using State = NoState;
  const CMal_TvrCode_UNICODE* c;
  int32_t Step(const char* at, std::size_t, Piece<char16_t>& piece, State&, Loss& loss) const {
    const int32_t n = c->WriteStep(at, piece);
    CheckWritten(at, piece.length, loss);
    return n;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};

struct CollCodeWriter {
  using In = char;
  using Out = char16_t;
  using State = NoState;
  const CTvrCode_CollCode* c;
  int32_t Step(const char* at, std::size_t, Piece<char16_t>& piece, State&, Loss& loss) const {
    const int32_t n = c->WriteStep(at, piece);
    CheckWritten(at, piece.length, loss);
    return n;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};

struct Iso15919Writer {
  using In = char;
  using Out = char16_t;
  using State = NoState;
  const CTvrCode_iso15919* c;
  int32_t Step(const char* at, std::size_t, Piece<char16_t>& piece, State&, Loss& loss) const {
    const int32_t n = c->WriteStep(at, piece);
    CheckWritten(at, piece.length, loss);
    return n;
  }
  void Finish(State&, Piece<char16_t>&) const {}
};

struct BrailleWriter {
  using In = char;
  using Out = char;
  using State = CTvrCode_Braille::WriteState;
  const CTvrCode_Braille* c;
  int32_t Step(const char* at, std::size_t available, Piece<char>& piece, State& state, Loss& loss) const {
    // The bytes up to and including the next separator, as far as a step
    // may look.
    const std::size_t limit = available < kStepReach ? available : kStepReach;
    std::size_t r = 0;
    while (r < limit && !CTvrCode_Braille::IsWordSeparator(U8(at[r]))) ++r;
    const int32_t remaining = static_cast<int32_t>(r < limit ? r + 1 : limit);
    const bool indicator = state.atWordStart && (state.options & (CTvrCode_Braille::OptionSubscript |
                                                                  CTvrCode_Braille::OptionSuperscript));
    const int32_t n = c->Step(at, remaining, piece, state);
    CheckWritten(at, piece.length - (indicator ? 1 : 0), loss);
    return n;
  }
  void Finish(State& state, Piece<char>& piece) const { CTvrCode_Braille::Finish(state, piece); }
};

// TVRCODE out: the TvrCode itself.
struct CopyTvrCode {
  using In = char;
  using Out = char;
  using State = NoState;
  int32_t Step(const char* at, std::size_t available, Piece<char>& piece, State&, Loss&) const {
    const int32_t n = available < static_cast<std::size_t>(kMaxPiece) ? static_cast<int32_t>(available) : kMaxPiece;
    piece.Append(at, n);
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

struct Utf8Encode {
  using In = char16_t;
  using Out = char;
  using State = NoState;
  int32_t Step(const char16_t* at, std::size_t available, Piece<char>& piece, State&, Loss& loss) const {
    bool replaced = false;
    const int32_t n = platform::EncodeUtf8Sequence(at, available, reinterpret_cast<unsigned char*>(piece.units),
                                                   piece.length, replaced);
    if (replaced) loss.Add(at[0]);
    return n;
  }
  void Finish(State&, Piece<char>&) const {}
};

// ---- building ----

// Adds stages in reverse order: each new one writes into the input window
// of the one added before it.
class Builder {
 public:
  explicit Builder(StreamPipeline& p) : p_(p) {}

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

// The stages that write `to` from TvrCode into `out8` or `out16`; returns
// the TvrCode window they read.
Window<char>* AddWriter(Builder& b, Format to, const ConversionOptions& options, StreamPipeline& p) {
  const CTvr_KorivaApp& app = TheApp();
  Window<char>* out8 = &p.output8;
  Window<char16_t>* out16 = &p.output16;
  switch (to) {
    case Format::MalTrans: return b.Add(MalTransWriter{&app.malTrans}, out8);
    case Format::TvrCode: return b.Add(CopyTvrCode{}, out8);
    case Format::Ansi: return b.Add(AnsiWriter{&app.ansi}, out8);
    case Format::Unicode: return b.Add(UnicodeWriter{&app.unicode}, out16);
    case Format::Utf8: return b.Add(UnicodeWriter{&app.unicode}, b.Add(Utf8Encode{}, out8));
    case Format::CollCode: return b.Add(CollCodeWriter{&app.collation}, out16);
    case Format::Iso15919Ansi: return b.Add(Iso15919AnsiWriter{&app.iso15919Ansi}, out8);
    case Format::Iso15919: return b.Add(Iso15919Writer{&app.iso15919}, out16);
    case Format::Iso15919Utf8: return b.Add(Iso15919Writer{&app.iso15919}, b.Add(Utf8Encode{}, out8));
    case Format::Braille: return b.Add(BrailleWriter{&app.braille}, out8, CTvrCode_Braille::Start(options));
    default: return nullptr;
  }
}

// The stages that read `from` into the TvrCode window `tvr`; sets the
// pipeline's input window.
bool AddReader(Builder& b, Format from, const ConversionOptions& options, Window<char>* tvr, StreamPipeline& p) {
  const CTvr_KorivaApp& app = TheApp();
  const Normalise normalise{&app.normaliser};
  switch (from) {
    case Format::MalTrans: p.input8 = b.Add(MalTransReader{&app.malTrans}, tvr); break;
    case Format::TvrKbd: p.input8 = b.Add(TvrKbdReader{&app.tvrKbd}, tvr); break;
    case Format::Inscript:
      p.input8 = b.Add(InscriptReader{&app.inscript, options.language}, b.Add(normalise, tvr));
      break;
    case Format::TvrCode: p.input8 = b.Add(normalise, tvr); break;
    case Format::Ansi: p.input8 = b.Add(AnsiReader{&app.ansi}, tvr); break;
    case Format::Unicode: p.input16 = b.Add(UnicodeReader{&app.unicode}, tvr); break;
    case Format::Utf8: p.input8 = b.Add(Utf8Decode{}, b.Add(UnicodeReader{&app.unicode}, tvr)); break;
    case Format::CollCode: p.input16 = b.Add(CollCodeReader{&app.collation}, tvr); break;
    case Format::Iso15919Ansi:
      p.input8 = b.Add(Iso15919AnsiReader{&app.iso15919Ansi}, b.Add(normalise, tvr));
      break;
    case Format::Iso15919:
      p.input16 = b.Add(LowerCase{}, b.Add(Iso15919Reader{&app.iso15919}, b.Add(normalise, tvr)));
      break;
    case Format::Iso15919Utf8:
      p.input8 =
          b.Add(Utf8Decode{}, b.Add(LowerCase{}, b.Add(Iso15919Reader{&app.iso15919}, b.Add(normalise, tvr))));
      break;
    default: return false;
  }
  return p.input8 != nullptr || p.input16 != nullptr;
}

}  // namespace

bool BuildStreamPipeline(Format from, Format to, const ConversionOptions& options, StreamPipeline& p) {
  p.stages.clear();
  p.input8 = nullptr;
  p.input16 = nullptr;
  if (!(IsUtf16Format(to) ? p.output16.Allocate() : p.output8.Allocate())) return false;
  Builder b(p);
  Window<char>* tvr = AddWriter(b, to, options, p);
  if (tvr == nullptr || !AddReader(b, from, options, tvr, p)) return false;
  // Added from the output back: run from the input on.
  std::reverse(p.stages.begin(), p.stages.end());
  return true;
}

}  // namespace tvr
