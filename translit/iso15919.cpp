// CTvrCode_iso15919: the conversion steps.  The pairs are in
// iso15919_tables.cpp.
#include "translit/iso15919.h"

#include <cstring>
#include <new>

#include "core/digit_rows.h"
#include "core/stage.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "platform/utf8_sink.h"
#include "translit/iso15919_writer.h"
#include "translit/unicode_lower.h"

namespace tvr {
namespace {

// Consonants whose romanization followed by "h" would read as their
// aspirate (k + h as kh, ṭ + h as ṭh): k, g, c, j, ṭ, ḍ, t, d, p, b.
// The UTF-16 romanization: the aspirate set is k, g, c, j, ṭ, ḍ, t, d, p,
// b; an escape writes the unit it carries.
struct Utf16Form {
  using Unit = char16_t;
  static const SConversionByte2Word* Find(const CByte2WordMap& t, const char* at) { return t.FindForward(at); }
  static void AppendValue(const SConversionByte2Word& r, Piece<char16_t>& p) { p.Append(r.text, r.textLength); }
  static int32_t KeyLength(const SConversionByte2Word& r) { return r.bytesLength; }
  static bool IsAspirateBase(unsigned char b) {
    switch (b) {
      case 0x7A: case 0x7C: case 0x7F: case 0x81: case 0x84:
      case 0x86: case 0x89: case 0x8B: case 0x90: case 0x92:
        return true;
      default:
        return false;
    }
  }
  static void WriteEscape(char16_t unit, Piece<char16_t>& p) {
    if (unit != 0) p.Push(unit);
  }
};

}  // namespace

void CTvrCode_iso15919::Fill() {
  if (!romanizationTable.ForwardRecords().empty()) return;
  romanizationTable.AddPairs(iso15919::kHalfU);
  romanizationTable.AddPairs(iso15919::kRomanization);
  romanizationTable.AddPairs(kDigitWords);
  romanizationTable.AddPairs(iso15919::kNumberSigns);
  escapesUnpaired_ = true;
  for (const SConversionByte2Word& r : romanizationTable.ForwardRecords())
    if (r.bytesLength > 0 && static_cast<unsigned char>(r.bytes[0]) == kTvrEscape) escapesUnpaired_ = false;
}

void CTvrCode_iso15919::BuildWritePaths() const {
  KeyIndex<char> keys;
  keys.Add(romanizationTable);
  keys.Sort();
  writeTable_.Build([this](const char* at, Piece<char16_t>& piece) { return GeneralWriteStep(at, piece); },
                    [&keys](char b0, char b1) { return keys.Decided(b0, b1); });
  writeRuns_.Build(writeTable_, [](unsigned char) { return false; });
  // Each entry's piece, as the table writes it for any code after it.
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    Utf8Entry& e = utf8_[b0];
    e = Utf8Entry{};
    unsigned b1 = 0;
    while (b1 < 256 && !writeTable_.Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) ++b1;
    if (b1 == 256) continue;
    const char text[kMaxMapString + 1] = {static_cast<char>(b0), static_cast<char>(b1)};
    Piece<char16_t> piece;
    writeTable_.Take(text, piece);
    e.plain = true;
    e.units = static_cast<uint8_t>(piece.length);
    for (int32_t i = 0; i < piece.length; ++i) {
      const unsigned u = piece.units[i];
      if (u == 0 || (u >= 0xD800 && u <= 0xDFFF) || e.length + 3 > kUtf8Pad) {
        e = Utf8Entry{};
        break;
      }
      unsigned char* o = e.bytes + e.length;
      if (u < 0x80) {
        o[0] = static_cast<unsigned char>(u);
        e.length += 1;
      } else if (u < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        e.length += 2;
      } else {
        o[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        e.length += 3;
      }
    }
    if (e.plain && e.units > 0) e.runs = writeRuns_.Follow(static_cast<unsigned char>(b0));
  }
}

void CTvrCode_iso15919::BuildReadPaths() const {
  readTable_.Build(romanizationTable.ReverseRecords(),
                   [this](const char16_t* at, Piece<char>& piece) { return GeneralReadStep(at, piece); });
}

int32_t CTvrCode_iso15919::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const {
  const bool tables = WritePaths();
  auto step = [this, tables](const char* at, Piece<char16_t>& piece) { return WriteStepWith(tables, at, piece); };
  if (!tables) return RunSteps(input, length, output, capacity, step);
  return translit::RunStepsByRuns(writeRuns_, input, length, output, capacity, step);
}

int32_t CTvrCode_iso15919::FromTvrCodeToUtf8(const char* input, char* output, int32_t capacity,
                                             int32_t unitCapacity) const {
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr || unitCapacity <= 0) return 0;
  const bool tables = WritePaths();
  const char* at = input;
  const char* const end = input + TextLength(input);
  int32_t units = 0;  // in the UTF-16 text, whose terminator is to fit
  Utf8Sink sink(output, capacity);
  Piece<char16_t> piece;
  constexpr int32_t kRun = 64;  // as RunStepsByRuns
  constexpr int32_t kMostUnits = kUtf8Pad;  // a table piece's units, and more
  while (at < end) {
    // Runs of the table's steps, the text and the room checked once a run
    // (a step takes one code and reads the one after it); the first step
    // it does not take goes below.
    if (tables && end - at > kRun + 1 && unitCapacity - units > kRun * kMostUnits + 1 &&
        sink.Room() > kRun * kUtf8Pad && !sink.Pending()) {
      // Each code read once, the next step's code kept, and the bytes
      // written through a local pointer (8-bit stores may alias the input
      // and the sink's count).
      int32_t i = 0;
      unsigned b0 = static_cast<unsigned char>(at[0]);
      unsigned char* const start = sink.At();
      unsigned char* o = start;
      for (; i < kRun; ++i) {
        const unsigned b1 = static_cast<unsigned char>(at[1]);
        const Utf8Entry& e = utf8_[b0];
        if (((e.runs >> writeRuns_.ClassOf(static_cast<unsigned char>(b1))) & 1u) == 0) break;
        std::memcpy(o, e.bytes, kUtf8Pad);  // room for it
        o += e.length;
        units += e.units;
        ++at;
        b0 = b1;
      }
      sink.Advance(static_cast<int32_t>(o - start));
      if (i == kRun) continue;
    }
    piece.Clear();
    const int32_t consumed = WriteStepWith(tables, at, piece);
    if (units + piece.length + 1 > unitCapacity) break;
    units += piece.length;
    at += consumed;
    if (!sink.PutAll(piece.units, piece.length)) return sink.Terminate();
  }
  sink.Finish();
  return sink.Terminate();
}

int32_t CTvrCode_iso15919::WriteStep(const char* at, Piece<char16_t>& piece) const {
  return WriteStepWith(WritePaths(), at, piece);
}

int32_t CTvrCode_iso15919::WriteStepPastTable(const char* at, Piece<char16_t>& piece) const {
  return WriteStepWith(false, at, piece);
}

int32_t CTvrCode_iso15919::WriteStepWith(bool tables, const char* at, Piece<char16_t>& piece) const {
  if (tables)
    if (const int32_t n = writeTable_.Take(at, piece)) return n;
  // An escape (what the romanization does not spell, a virama after a
  // virama among them) where no pair starts with one: the general step
  // finds no pair and writes the escape's unit.
  if (static_cast<unsigned char>(at[0]) == kTvrEscape && escapesUnpaired_) {
    if (const char16_t unit = translit::WrittenEscapeUnit(at)) {
      piece.Push(unit);
      return kEscapeLength;
    }
  }
  return GeneralWriteStep(at, piece);
}

int32_t CTvrCode_iso15919::GeneralWriteStep(const char* at, Piece<char16_t>& piece) const {
  return translit::Iso15919WriteStep<Utf16Form>(romanizationTable, at, piece);
}

int32_t CTvrCode_iso15919::ReadStep(const char16_t* at, Piece<char>& piece) const {
  return ReadStepWith(ReadPaths(), at, piece);
}

int32_t CTvrCode_iso15919::ReadStepWith(bool tables, const char16_t* at, Piece<char>& piece) const {
  if (tables)
    if (const int32_t n = readTable_.Take(at, piece)) return n;
  return GeneralReadStep(at, piece);
}

int32_t CTvrCode_iso15919::GeneralReadStep(const char16_t* at, Piece<char>& piece) const {
  if (const SConversionByte2Word* r = romanizationTable.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength;
  }
  if (at[0] >= 0x20) {  // no pair: carried through TvrCode as an escape
    char escape[kEscapeLength];
    WriteEscape(at[0], escape);
    piece.Append(escape, kEscapeLength);
    return 1;
  }
  return CopyControlRun(at, piece);
}

template <class General>
int32_t CTvrCode_iso15919::ReadAsItIs(const translit::Iso15919ReadTable& table, General& general,
                                      const char16_t* input, int32_t at, int32_t length, char* output,
                                      int32_t capacity, int32_t& written) const {
  // The table takes steps only at units that are their own lower-case form
  // before such units, where the lower-cased text has the same two units.
  // The general step compares at most Reach() units, a control run at most
  // kMaxControlRun and the unit after them: where those are their own
  // lower-case form (a terminator is not), it sees what it would see in the
  // lower-cased text.  Steps start before length - 1, so the table reads no
  // unit past the text, and it never takes a step before a terminator.
  const uint64_t* invariant = LowerInvariantUnits();
  const int32_t reach = table.Reach();
  auto seesItself = [&](int32_t p) {
    const int32_t sees = input[p] < 0x20 ? kMaxControlRun + 1 : reach;
    if (length - p < sees) return false;
    for (int32_t k = 0; k < sees; ++k)
      if (!LowersToItself(invariant, input[p + k])) return false;
    return true;
  };
  constexpr int32_t kChunk = 1024;
  char* o = output + written;
  Piece<char> piece;
  int32_t p = at;
  bool plain = true;
  while (plain) {
    const int32_t end = length - 1 - p < kChunk ? length - 1 : p + kChunk;
    if (end <= p || capacity - static_cast<int32_t>(o - output) <= kMaxPiece * (end - p + 1) + 1) break;
    while (p < end) {
      p += table.TakeSteps(input + p, end - p, o);
      if (p >= end) break;
      plain = seesItself(p);
      if (!plain) break;
      piece.units = o;
      piece.length = 0;
      p += general(input + p, piece);
      o += piece.length;
    }
  }
  *o = 0;
  written = static_cast<int32_t>(o - output);
  return p;
}

int32_t CTvrCode_iso15919::ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  return ReadWith(ReadPaths() ? &readTable_ : nullptr,
                  [this](const char16_t* at, Piece<char>& piece) { return GeneralReadStep(at, piece); }, input, length,
                  output, capacity);
}

int32_t CTvrCode_iso15919::ToFoldedTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity,
                                           const TvrCodeNormaliser& normaliser) const {
  auto general = [this, &normaliser](const char16_t* at, Piece<char>& piece) {
    const int32_t from = piece.length;
    const int32_t n = GeneralReadStep(at, piece);
    normaliser.Fold(piece, from);
    return n;
  };
  const bool tables = foldedFast_.Use([&] { foldedTable_.Build(romanizationTable.ReverseRecords(), general); });
  return ReadWith(tables ? &foldedTable_ : nullptr, general, input, length, output, capacity);
}

template <class General>
int32_t CTvrCode_iso15919::ReadWith(const translit::Iso15919ReadTable* table, General general,
                                    const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr) return 0;
  // A length, where given, may be longer than the text: the stretches stop
  // at its terminator (no stretch copied as it is holds one).
  if (length < 0) length = TextLength(input);

  // Matching is case-insensitive: the steps read a lower-cased copy (Ā as
  // ā, Ṭ as ṭ), which may be longer than the input (İ lowers to i + dot
  // above).  The copy is made a stretch at a time, here on the stack: each
  // stretch of kStretch characters with the kStepReach after it that its
  // last step may look at, so that every step sees what it would see in a
  // copy of the whole text.
  constexpr int32_t kStretch = 1024;
  constexpr int32_t kAhead = static_cast<int32_t>(kStepReach);
  constexpr int32_t kMost = kStretch + kAhead + 1;  // characters lowered at once, a surrogate pair last
  char16_t lowered[kMost * kMaxLowerUnits + 1];
  int32_t loweredStart[kMost + 1];  // where each character's lower-case form starts, and the end
  int32_t inputStart[kMost + 1];    // where the character starts in the input

  const bool tables = table != nullptr;
  int32_t at = 0;    // the input unit the stretch starts at
  int32_t skip = 0;  // units of its lower-case form already taken (the rest of "i" + dot)
  int32_t written = 0;
  for (;;) {
    // Most romanized text is lower-case already: its steps read it as it is.
    if (skip == 0 && tables) {
      at = ReadAsItIs(*table, general, input, at, length, output, capacity, written);
    }
    // Lower the stretch and what its last step may see after it.  Most
    // romanized text is lower-case already: where the whole of it is its
    // own lower-case form, it is copied, one unit a character.
    int32_t n = 0, chars = 0, stretchChars = 0, i = at;
    const int32_t window = length - at < kStretch + kAhead ? length - at : kStretch + kAhead;
    const bool plain = skip == 0 && LowerInvariantPrefix(input + at, window) == window;
    if (plain) {
      std::memcpy(lowered, input + at, static_cast<size_t>(window) * sizeof(char16_t));
      n = chars = window;
      stretchChars = window < kStretch ? window : kStretch;
      i = at + window;
    } else {
      while (i < length && input[i] != 0 && chars < kStretch + kAhead) {
        if (i - at < kStretch) stretchChars = chars + 1;
        loweredStart[chars] = n;
        inputStart[chars++] = i;
        const int32_t available = length - i < kMaxLowerUnits ? length - i : kMaxLowerUnits;
        int32_t consumed = 0;
        n += LowerCaseNext(input + i, available, lowered + n, &consumed);
        i += consumed;
      }
      loweredStart[chars] = n;
      inputStart[chars] = i;
    }
    lowered[n] = 0;
    const bool last = i == length || input[i] == 0;
    // Steps start in the stretch, or anywhere once the text's end is in.
    const int32_t stepsEnd = last ? n : (plain ? stretchChars : loweredStart[stretchChars]);
    // Where the room left holds the most the stretch's steps can write (each
    // takes a unit or more and writes kMaxPiece units or fewer; a few more
    // where the last ones join steps after the stretch), no step's piece is
    // cut: the table's steps go by runs.
    const int32_t steps = stepsEnd - skip + translit::Iso15919ReadTable::kRun;
    const bool room = tables && capacity - written > kMaxPiece * (steps + 1) + 1;
    int32_t done = skip;
    if (room) {
      // No piece is cut: the table's steps go by runs straight into the
      // output, the others one at a time.  Every unit up to the stretch's
      // end, and the one there, is readable.
      char* o = output + written;
      Piece<char> piece;
      while (done < stepsEnd) {
        done += table->TakeSteps(lowered + done, stepsEnd - done, o);
        if (done >= stepsEnd) break;
        piece.units = o;
        piece.length = 0;
        done += general(lowered + done, piece);
        o += piece.length;
      }
      *o = 0;
      written = static_cast<int32_t>(o - output);
    } else {
      done += RunSteps(lowered + skip, stepsEnd - skip, output + written, capacity - written,
                       [table, &general](const char16_t* u, Piece<char>& piece) {
                         if (table != nullptr)
                           if (const int32_t n = table->Take(u, piece)) return n;
                         return general(u, piece);
                       });
      written += TextLength(output + written);
    }
    // The characters whose lower-case forms are taken whole.
    int32_t c = 0;
    if (plain) {
      c = done < chars ? done : chars;
    } else {
      while (c < chars && loweredStart[c + 1] <= done) ++c;
    }
    const int32_t next = plain ? at + c : inputStart[c];
    if (done < stepsEnd || last) return done >= n ? i : next;
    skip = plain ? 0 : done - loweredStart[c];
    at = next;
  }
}

}  // namespace tvr
