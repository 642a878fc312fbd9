// Collation compare.  Each operand is read into TvrCode by the same stages
// the conversion pipeline runs (normaliser included, so that codes without
// a collation unit are folded instead of vanishing), then made into its
// collation form.  The two forms are compared byte by byte in memory order,
// each UTF-16 unit low byte first.
//
// Short UNICODE, UTF-8 and MALTRANS texts (a word, a name: up to 64 units)
// are read whole into TvrCode on the stack by a DirectText, by the steps the
// whole text takes, and their forms are written only from the first code
// that differs, as far as the first unit that differs.  The last three
// texts read on a thread are kept (compared by content), so that a text
// compared with its neighbours in turn is read once, and a text takes the
// codes of the last one read of its format for the fast steps they share
// (the Unicode reader's, MALTRANS's table's).  Short texts' sort keys are
// made the same way.
//
// Longer texts of the common operands (UNICODE, UTF-8, MALTRANS, TVRCODE)
// are made into their forms a few steps at a time by a FormCursor, in small
// windows on the stack, and the comparison stops at the first unit that
// differs.  The other formats, and the other sort keys (which need the
// whole form), are read whole: TvrCompare in the shared workspace under its
// lock (C for TvrCode, A and B for the forms), the reentrant comparison and
// the sort keys in buffers of the calling thread.  TvrCompare takes the lock
// and grows the workspace either way.
#include "service/compare.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "core/stage.h"
#include "core/step_loop.h"
#include "platform/mutex.h"
#include "platform/utf8_sequence.h"
#include "service/app.h"
#include "service/options.h"
#include "service/pipeline.h"

namespace tvr {
namespace {

// The byte order of UTF-16 units stored low byte first, as the comparison
// defines it on every platform.
int CompareUnits(char16_t a, char16_t b) {
  const unsigned al = a & 0xFFu, bl = b & 0xFFu;
  if (al != bl) return al < bl ? -1 : 1;
  const unsigned ah = a >> 8, bh = b >> 8;
  if (ah != bh) return ah < bh ? -1 : 1;
  return 0;
}

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TVR_COMPARE_EIGHT_AT_A_TIME 1
#endif

// The first of the bytes [i, n) at which x and y differ, or n: eight at a
// time, the byte found in the eight from their difference; the last few
// as the eight that end at n (those before i are equal).
int32_t FirstDifference(const unsigned char* x, const unsigned char* y, int32_t i, int32_t n) {
#if TVR_COMPARE_EIGHT_AT_A_TIME
  uint64_t p, q;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&p, x + i, 8);
    std::memcpy(&q, y + i, 8);
    if (p != q) return i + (__builtin_ctzll(p ^ q) >> 3);
  }
  if (i == n || n < 8) {
    while (i < n && x[i] == y[i]) ++i;
    return i;
  }
  std::memcpy(&p, x + n - 8, 8);
  std::memcpy(&q, y + n - 8, 8);
  return p == q ? n : n - 8 + (__builtin_ctzll(p ^ q) >> 3);
#else
  while (i < n && x[i] == y[i]) ++i;
  return i;
#endif
}

// The number of the first `n` values of the rising `v` that are at most
// `limit`, by halves without a branch on the values.
int32_t CountUpTo(const uint8_t* v, int32_t n, int32_t limit) {
  const uint8_t* base = v;
  while (n > 1) {
    const int32_t half = n / 2;
    base = base[half - 1] <= limit ? base + half : base;
    n -= half;
  }
  return static_cast<int32_t>(base - v) + (n == 1 && base[0] <= limit ? 1 : 0);
}

// Copies `bytes` bytes a block of kCopyBlock at a time, the last block
// whole: both arrays hold kCopyBlock - 1 bytes more than are copied.
constexpr std::size_t kCopyBlock = 16;
void CopyBlocks(void* to, const void* from, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; i += kCopyBlock)
    std::memcpy(static_cast<char*>(to) + i, static_cast<const char*>(from) + i, kCopyBlock);
}

// UnicodeFastPaths::Read where three units are buffered at `at`, through
// its branch-free candidate.
int32_t FastRead(const UnicodeFastPaths& fast, const char16_t* at, Piece<char>& piece) {
  bool takes;
  int32_t consumed;
  const UnicodeFastPaths::ReadEntry& e = fast.ReadCandidate(at, takes, consumed);
  if (!takes) return 0;
  std::memcpy(piece.units + piece.length, e.units, UnicodeFastPaths::kReadPad);
  piece.length += e.length;
  return consumed;
}

// The collation form of one text, made a few steps at a time: the text's
// units (UTF-8 decoded into a window first), its TvrCode, its collation
// units, each level in a small window that the level above draws from.  A
// step runs only where it sees what it would see in the whole text: a fast
// path's step (UnicodeFastPaths::Read, the collation converter's
// CodeStepTable) while the few units it reads are buffered, any other step
// while kStepReach units are, or once the level below has ended (its window
// then ends in a terminator, as the whole text does).  So the units come
// out as MakeCollationForm writes them, and the rest of a text is not read
// once its first units decide.
class FormCursor {
 public:
  // Whether the cursor reads `f`.
  static bool Reads(Format f) {
    return f == Format::Unicode || f == Format::Utf8 || f == Format::MalTrans || f == Format::TvrCode;
  }

  // Starts on `text`, `n` units of `f` (one it Reads).
  void Start(const void* text, Format f, int32_t n) {
    format_ = f;
    if (f == Format::Unicode) {
      s16_ = static_cast<const char16_t*>(text);
      sEnd_ = n;
      sFinal_ = true;
    } else if (f == Format::Utf8) {
      raw_ = static_cast<const unsigned char*>(text);
      rawLength_ = n;
      s16_ = u_;
      sEnd_ = 0;
      sFinal_ = false;
    } else {
      s8_ = static_cast<const char*>(text);
      sEnd_ = n;
      sFinal_ = true;
    }
  }

  // For two texts of the same format (UNICODE or UTF-8) whose first
  // `common` units (bytes for UTF-8) are the same: takes the steps that both
  // take alike and drops the units they make, the same in both forms.  Those
  // are the fast paths' steps (UnicodeFastPaths::Read reads three units at
  // most, the collation table two) while all they read lies within what both
  // share; the first other step stops it.  Then Follow gives the other text
  // the same state.
  void SkipShared(int32_t common) {
    const CTvr_KorivaApp& app = TheApp();
    const UnicodeFastPaths& fast = app.unicode.FastPaths();
    const CodeStepTable<char16_t>& table = app.collation.WriteTable();
    for (bool moved = true; moved;) {
      moved = false;
      if (tPos_ > 0) {
        std::memmove(t_, t_ + tPos_, static_cast<std::size_t>(tEnd_ - tPos_));
        tEnd_ -= tPos_;
        tPos_ = 0;
      }
      while (tEnd_ + kMaxPiece < kCodeBytes) {
        if (format_ == Format::Utf8 && sEnd_ - sPos_ < kFastReadReach) {
          const int32_t before = sEnd_ - sPos_;
          Decode(kFewUnits, true, common);
          if (sEnd_ - sPos_ == before) break;
        }
        const int32_t limit = format_ == Format::Utf8 ? sEnd_ : common;
        if (sPos_ + kFastReadReach > limit) break;
        Piece<char> piece;
        piece.units = t_ + tEnd_;
        const int32_t consumed = FastRead(fast, s16_ + sPos_, piece);
        if (consumed == 0) break;
        tEnd_ += piece.length;
        sPos_ += consumed;
        moved = true;
      }
      t_[tEnd_] = 0;
      for (; tPos_ + kTableReach <= tEnd_; ++tPos_) {
        Piece<char16_t> piece;
        if (table.Take(t_ + tPos_, piece) == 0) return;
        moved = true;
      }
    }
  }

  // Takes `o`'s state after SkipShared, on `text` (`n` units of o's format).
  void Follow(const FormCursor& o, const void* text, int32_t n) {
    Start(text, o.format_, n);
    sPos_ = o.sPos_;
    if (format_ == Format::Utf8) {
      rawPos_ = o.rawPos_;
      sPos_ = 0;
      sEnd_ = o.sEnd_ - o.sPos_;
      std::memcpy(u_, o.u_ + o.sPos_, static_cast<std::size_t>(sEnd_) * sizeof(char16_t));
      u_[sEnd_] = 0;
    }
    tEnd_ = o.tEnd_ - o.tPos_;
    std::memcpy(t_, o.t_ + o.tPos_, static_cast<std::size_t>(tEnd_));
    t_[tEnd_] = 0;
  }

  // The units made and not yet taken: [Units(), Units() + Count()).
  const char16_t* Units() const { return c_ + cPos_; }
  int32_t Count() const { return cEnd_ - cPos_; }
  void Take(int32_t n) { cPos_ += n; }

  // Makes more units once all are taken; false at the end of the form.
  bool More() {
    cPos_ = cEnd_ = 0;
    // A few codes first: the fast paths' steps need only the units they
    // read, so the first units come before the text is read much further.
    for (int32_t want = 4;; want = kCodeBytes) {
      WriteUnits();
      if (cEnd_ > 0) return true;
      if (done_) return false;
      ReadCodes(want);
    }
  }

 private:
  static constexpr int32_t kReach = static_cast<int32_t>(kStepReach);
  // The units the fast paths read from a step's position: UnicodeFastPaths::
  // Read the unit, the one after it and (after a consonant) one more; the
  // collation converter's CodeStepTable::Take the code and the one after.
  // Their results depend on nothing else (unicode_fast.h, code_step_table.h).
  static constexpr int32_t kFastReadReach = 3;
  static constexpr int32_t kTableReach = 2;
  static constexpr int32_t kSourceUnits = 128;  // the decoded UTF-8
  static constexpr int32_t kFewUnits = 16;      // decoded for the fast path
  static constexpr int32_t kCodeBytes = 256;    // TvrCode
  static constexpr int32_t kFormUnits = 96;     // collation units
  static_assert(kSourceUnits >= kReach + 2 && kCodeBytes >= kReach + 2 * (kMaxPiece + 1) &&
                    kFormUnits > kMaxPiece,
                "a window holds a step's reach and a piece");

  // The collation steps over the TvrCode window while a piece fits: the
  // table's steps (which read two codes) while two codes are there, the
  // others while kStepReach codes are, or at the end of the text.  At a
  // zero byte the whole text ends (its length is taken up to the first
  // terminator).
  void WriteUnits() {
    const CTvrCode_CollCode& collation = TheApp().collation;
    const CodeStepTable<char16_t>& table = collation.WriteTable();
    // The positions in locals: the pieces' stores could alias the members.
    int32_t tPos = tPos_, cEnd = cEnd_;
    const int32_t tEnd = tEnd_;
    const bool final = tFinal_;
    while (cEnd + kMaxPiece < kFormUnits) {
      const int32_t available = tEnd - tPos;
      if ((final && available <= 0) || (available > 0 && t_[tPos] == 0)) {
        done_ = true;
        break;
      }
      Piece<char16_t> piece;
      piece.units = c_ + cEnd;
      int32_t consumed = final || available >= kTableReach ? table.Take(t_ + tPos, piece) : 0;
      if (consumed == 0) {
        if (!final && available < kReach) break;
        consumed = collation.WriteStep(t_ + tPos, piece);
      }
      cEnd += piece.length;
      tPos += consumed;
      if (tPos > tEnd) tPos = tEnd;  // an escape cut short by the end
    }
    tPos_ = tPos;
    cEnd_ = cEnd;
  }

  // Adds at least `want` bytes (as far as the window and the text allow)
  // to the TvrCode window.
  void ReadCodes(int32_t want) {
    if (tPos_ > 0) {
      std::memmove(t_, t_ + tPos_, static_cast<std::size_t>(tEnd_ - tPos_));
      tEnd_ -= tPos_;
      tPos_ = 0;
    }
    const CTvr_KorivaApp& app = TheApp();
    const UnicodeFastPaths& fast = app.unicode.FastPaths();
    switch (format_) {
      case Format::Unicode:
      case Format::Utf8:
        ReadWith(
            s16_, want,
            [&fast](const char16_t* at, Piece<char>& piece, bool threeUnits) {
              return threeUnits ? FastRead(fast, at, piece) : fast.Read(at, piece);
            },
            [&app](const char16_t* at, Piece<char>& piece) { return app.unicode.ReadStep(at, piece); });
        break;
      case Format::MalTrans:
        ReadWith(
            s8_, want, [](const char*, Piece<char>&, bool) { return 0; },
            [&app](const char* at, Piece<char>& piece) { return app.malTrans.ReadStep(at, piece); });
        break;
      default:  // TVRCODE
        ReadWith(
            s8_, want, [](const char*, Piece<char>&, bool) { return 0; },
            [&app](const char* at, Piece<char>& piece) { return app.normaliser.Step(at, piece); });
        break;
    }
    t_[tEnd_] = 0;
  }

  // The reading steps: `fast` (the Unicode fast path, which reads three
  // units) while three units are there, `step` while kStepReach units are,
  // or at the end of the text; UTF-8 decoded as far as they need.
  template <class In, class Fast, class Step>
  void ReadWith(const In* source, int32_t want, Fast fast, Step step) {
    // The positions in locals: the pieces' stores could alias the members.
    int32_t tEnd = tEnd_, sPos = sPos_, sEnd = sEnd_;
    const int32_t goal = tEnd + want;
    while (tEnd + kMaxPiece < kCodeBytes && tEnd < goal) {
      const int32_t available = sEnd - sPos;
      if (!sFinal_ && available < kReach) {
        // UTF-8: a few units for the fast path, a step's reach for the others.
        if (available >= kFastReadReach) {
          Piece<char> piece;
          piece.units = t_ + tEnd;
          if (const int32_t consumed = fast(source + sPos, piece, true)) {
            tEnd += piece.length;
            sPos += consumed;
            continue;
          }
        }
        sPos_ = sPos;
        Decode(available < kFastReadReach ? kFewUnits : kSourceUnits);
        sPos = sPos_;
        sEnd = sEnd_;
        continue;
      }
      if (sFinal_ && (available <= 0 || source[sPos] == 0)) {
        tFinal_ = true;
        break;
      }
      Piece<char> piece;
      piece.units = t_ + tEnd;
      int32_t consumed = fast(source + sPos, piece, available >= kFastReadReach);
      if (consumed == 0) consumed = step(source + sPos, piece);
      tEnd += piece.length;
      sPos += consumed;
      if (sPos > sEnd) sPos = sEnd;
    }
    tEnd_ = tEnd;
    sPos_ = sPos;
  }

  // Decodes more UTF-8 into the source window, as platform::Utf8ToUtf16
  // decodes the whole text: each character with the bytes that remain of
  // it.  `shared`: only up to byte `limit`, and only the characters decided
  // by their own bytes there (ASCII and whole three-byte sequences); the
  // window then never counts as final.
  void Decode(int32_t target, bool shared = false, int32_t limit = 0) {
    if (sPos_ > 0) {
      std::memmove(u_, u_ + sPos_, static_cast<std::size_t>(sEnd_ - sPos_) * sizeof(char16_t));
      sEnd_ -= sPos_;
      sPos_ = 0;
    }
    const unsigned char* p = raw_;
    const int32_t end = shared ? limit : rawLength_;
    int32_t i = rawPos_, w = sEnd_;
    const int32_t stop = target < kSourceUnits - 1 ? target : kSourceUnits - 1;
    while (i < end && w < stop) {
      const unsigned char b = p[i];
      if (b < 0x80) {
        u_[w++] = b;
        ++i;
        continue;
      }
      // Three bytes, as DecodeUtf8Sequence takes them: two continuations,
      // neither an overlong form (after 0xE0 the second byte is 0xA0..0xBF)
      // nor a surrogate (after 0xED 0x80..0x9F).
      if ((b & 0xF0u) == 0xE0u && end - i >= 3) {
        const unsigned b1 = p[i + 1], b2 = p[i + 2];
        const unsigned cp = ((b & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if ((b1 & 0xC0u) == 0x80u && (b2 & 0xC0u) == 0x80u && cp >= 0x800u && (cp & 0xF800u) != 0xD800u) {
          u_[w++] = static_cast<char16_t>(cp);
          i += 3;
          continue;
        }
      }
      if (shared) break;
      int32_t count;
      bool replaced;
      i += platform::DecodeUtf8Sequence(p + i, static_cast<std::size_t>(end - i), u_ + w, count, replaced);
      w += count;
    }
    rawPos_ = i;
    sEnd_ = w;
    sFinal_ = !shared && i >= rawLength_;
    u_[w] = 0;
  }

  Format format_ = Format::Unicode;
  // The source: the caller's text, or for UTF-8 its decoded units in u_.
  const char16_t* s16_ = nullptr;
  const char* s8_ = nullptr;
  int32_t sPos_ = 0, sEnd_ = 0;
  bool sFinal_ = true;
  const unsigned char* raw_ = nullptr;
  int32_t rawPos_ = 0, rawLength_ = 0;
  char16_t u_[kSourceUnits + 1];
  // The TvrCode window, terminated at tEnd_.
  char t_[kCodeBytes + 1];
  int32_t tPos_ = 0, tEnd_ = 0;
  bool tFinal_ = false;
  // The collation units.
  char16_t c_[kFormUnits];
  int32_t cPos_ = 0, cEnd_ = 0;
  bool done_ = false;
};

// The last step of a text, which the fast paths leave to the general step
// (they take a step only where the units after it go on): the piece the
// general step writes where one unit, or a consonant and a Malayalam unit,
// end the text, made by the general step itself on exactly that text once,
// for the units of ASCII, the Malayalam block and the general punctuation.
class EndSteps {
 public:
  static const EndSteps& Get(const CMal_TvrCode_UNICODE& unicode) {
    static const EndSteps steps(unicode);
    return steps;
  }

  // The step at `at` where the text ends after at[0] (`two` false) or
  // after at[1]: its codes (kReadPad written at `out`) and length, or -1
  // where the table does not hold it.
  int32_t Take(const char16_t* at, bool two, char* out) const {
    const Entry* e;
    if (two) {
      const unsigned u0 = at[0] - kFirstConsonant, u1 = at[1] - 0x0D00u;
      if (u0 >= kConsonants || u1 >= 128) return -1;
      e = &pairs_[u0 * 128 + u1];
    } else {
      const int slot = SlotOf(at[0]);
      if (slot < 0) return -1;
      e = &singles_[slot];
    }
    if (e->length == kNone) return -1;
    std::memcpy(out, e->codes, sizeof e->codes);
    return e->length;
  }

  // The slot of a unit of the three blocks, -1 for any other.
  static int SlotOf(char16_t u) {
    if (u < 0x80u) return u;
    if (u - 0x0D00u < 0x80u) return 128 + (u - 0x0D00);
    if (u - 0x2000u < 0x80u) return 256 + (u - 0x2000);
    return -1;
  }
  static char16_t UnitOf(int slot) {
    return static_cast<char16_t>(slot < 128 ? slot : slot < 256 ? 0x0D00 + slot - 128 : 0x2000 + slot - 256);
  }
  static constexpr unsigned kFirstConsonant = 0x0D15, kConsonants = 0x0D39 - 0x0D15 + 1;

 private:
  static constexpr uint8_t kNone = 0xFF;
  struct Entry {
    char codes[UnicodeFastPaths::kReadPad];
    uint8_t length = kNone;
  };

  explicit EndSteps(const CMal_TvrCode_UNICODE& unicode) {
    // The text, its terminator, and zeros as far as any step reaches.
    auto make = [&unicode](Entry& e, std::initializer_list<char16_t> units) {
      char16_t text[kStepReach + 4] = {};
      int32_t n = 0;
      for (char16_t u : units) text[n++] = u;
      Piece<char> piece;
      if (unicode.ReadStep(text, piece) != n || piece.length > UnicodeFastPaths::kReadPad) return;
      std::memcpy(e.codes, piece.units, static_cast<std::size_t>(piece.length));
      e.length = static_cast<uint8_t>(piece.length);
    };
    for (int slot = 1; slot < 384; ++slot) make(singles_[slot], {UnitOf(slot)});
    for (unsigned c = 0; c < kConsonants; ++c)
      for (unsigned v = 0; v < 128; ++v)
        make(pairs_[c * 128 + v], {static_cast<char16_t>(kFirstConsonant + c), static_cast<char16_t>(0x0D00 + v)});
  }

  Entry singles_[384];
  Entry pairs_[kConsonants * 128];
};

// The direct path, for short UNICODE, UTF-8 and MALTRANS texts: the whole
// text's units, read into TvrCode and written as collation units by the
// steps the FormCursor takes on a text it holds whole (a fast path's step
// where it takes one, the general step otherwise; a UNICODE text's last
// step from EndSteps, made by the general step), so the forms are the
// same.  Texts longer than the buffers, and UTF-8 with anything but ASCII
// and whole three-byte sequences, go to the cursor.
class DirectText {
 public:
  static constexpr int32_t kUnits = 64;
  // Room for the TvrCode: a fast step writes at most kReadPad codes and
  // takes at least one unit; a general step is taken only while a piece
  // fits.
  static constexpr int32_t kCodes = UnicodeFastPaths::kReadPad * kUnits + kMaxPiece + 2;

  // Whether the direct path reads `f`.
  static bool Reads(Format f) { return f == Format::Unicode || f == Format::Utf8 || f == Format::MalTrans; }

  // Whether this holds `text` (`n` units of `f`) read.
  bool Holds(const void* text, Format f, int32_t n) const {
    const int32_t bytes = static_cast<int32_t>(Bytes(f, n));
    return f == format_ && n == n_ && FirstDifference(source_, static_cast<const unsigned char*>(text), 0, bytes) == bytes;
  }

  // Reads `text` (`n` units of `f`, one it Reads) into TvrCode; false where
  // it does not fit or UTF-8 holds anything but ASCII and whole three-byte
  // sequences (which FormCursor::Decode decodes as these are decoded).
  // Where `shared`, a text of the same format, begins with the same first
  // `common` units (bytes for UTF-8), its fast steps that read only units
  // within them are taken alike here: their codes are copied.
  bool Read(const void* text, Format f, int32_t n, const CTvr_KorivaApp& app, int32_t common,
            const DirectText* shared) {
    format_ = Format::Unknown;
    if (n > (f == Format::Unicode ? kUnits : 3 * kUnits)) return false;
    if (f == Format::MalTrans) return ReadMalTrans(static_cast<const char*>(text), n, app, common, shared);
    int32_t count = 0, sharedUnits = common;  // the units both texts begin with
    const char16_t* units = units_;
    if (f == Format::Unicode) {
      units = static_cast<const char16_t*>(text);
      count = n;
    } else {
      const unsigned char* p = static_cast<const unsigned char*>(text);
      int32_t i = 0;
      if (shared != nullptr) {
        // The units of the shared bytes, as `shared` decoded them.
        count = sharedUnits = shared->UnitsWithin(common);
        CopyBlocks(units_, shared->units_, static_cast<std::size_t>(count) * sizeof units_[0]);
        CopyBlocks(unitEnd_, shared->unitEnd_, static_cast<std::size_t>(count));
        i = count > 0 ? unitEnd_[count - 1] : 0;
      }
      while (i < n) {
        const unsigned b = p[i];
        if (b < 0x80u) {
          units_[count] = static_cast<char16_t>(b);
          ++i;
        } else {
          if ((b & 0xF0u) != 0xE0u || n - i < 3) return false;
          const unsigned b1 = p[i + 1], b2 = p[i + 2];
          if (b == 0xE0u && (b1 & 0xFEu) == 0xB4u && (b2 & 0xC0u) == 0x80u) {
            // The Malayalam block, U+0D00..U+0D7F.
            units_[count] = static_cast<char16_t>(0x0D00u | ((b1 & 1u) << 6) | (b2 & 0x3Fu));
          } else {
            // Two continuations, neither an overlong form nor a surrogate.
            const unsigned cp = ((b & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if ((b1 & 0xC0u) != 0x80u || (b2 & 0xC0u) != 0x80u || cp < 0x800u || (cp & 0xF800u) == 0xD800u)
              return false;
            units_[count] = static_cast<char16_t>(cp);
          }
          i += 3;
        }
        if (count == kUnits) return false;
        unitEnd_[count++] = static_cast<uint8_t>(i);
      }
      units_[count] = 0;
      count_ = count;
    }
    const UnicodeFastPaths& fast = app.unicode.FastPaths();
    const EndSteps& ends = EndSteps::Get(app.unicode);
    int32_t w = 0, i = 0;
    steps_ = 0;
    if (shared != nullptr) TakeShared(*shared, sharedUnits, kFastReach, i, w);
    const int32_t sharedCodes = w;
    fastSteps_ = -1;
    while (i < count) {
      if (w + kMaxPiece + 2 > kCodes) return false;
      stepUnit_[steps_] = static_cast<uint8_t>(i);
      stepCode_[steps_] = static_cast<uint16_t>(w);
      // The fast path's candidate reads three units: the last unit goes
      // to the table of last steps.
      const int32_t left = count - i;
      bool takes = false;
      int32_t consumed = 0;
      const UnicodeFastPaths::ReadEntry* e = left >= 2 ? &fast.ReadCandidate(units + i, takes, consumed) : nullptr;
      if (takes) {
        std::memcpy(codes_ + w, e->units, UnicodeFastPaths::kReadPad);
        w += e->length;
      } else {
        if (fastSteps_ < 0) fastSteps_ = steps_;
        // The text's last step, by the table where it holds one.
        const int32_t end = left <= 2 ? ends.Take(units + i, left == 2, codes_ + w) : -1;
        if (end >= 0) {
          w += end;
          consumed = left;
        } else {
          Piece<char> piece;
          piece.units = codes_ + w;
          consumed = app.unicode.ReadStep(units + i, piece);
          w += piece.length;
        }
      }
      i += consumed;
      ++steps_;
    }
    if (fastSteps_ < 0) fastSteps_ = steps_;
    stepUnit_[steps_] = static_cast<uint8_t>(count < i ? count : i);
    stepCode_[steps_] = static_cast<uint16_t>(w);
    return Finish(text, f, n, w, shared, sharedCodes);
  }

  // MALTRANS, by the reader's steps on the text itself: its table's steps
  // (which read the byte and the one after) where it takes them, but never
  // at a '#', where an escape may follow; the general step elsewhere.  The
  // table's steps before the first general one are the fast steps that
  // another text beginning with the same bytes shares.
  bool ReadMalTrans(const char* text, int32_t n, const CTvr_KorivaApp& app, int32_t common,
                    const DirectText* shared) {
    const CodeStepTable<char>& table = app.malTrans.ReadTable();
    int32_t w = 0, i = 0;
    steps_ = 0;
    if (shared != nullptr) TakeShared(*shared, common, kTableReach, i, w);
    const int32_t sharedCodes = w;
    fastSteps_ = -1;
    while (i < n) {
      if (w + kMaxPiece + 2 > kCodes) return false;
      stepUnit_[steps_] = static_cast<uint8_t>(i);
      stepCode_[steps_] = static_cast<uint16_t>(w);
      Piece<char> piece;
      piece.units = codes_ + w;
      int32_t consumed = text[i] != '#' ? table.Take(text + i, piece) : 0;
      if (consumed == 0) {
        if (fastSteps_ < 0) fastSteps_ = steps_;
        consumed = app.malTrans.ReadStep(text + i, piece);
      }
      w += piece.length;
      i += consumed;
      ++steps_;
    }
    if (fastSteps_ < 0) fastSteps_ = steps_;
    stepUnit_[steps_] = static_cast<uint8_t>(n < i ? n : i);
    stepCode_[steps_] = static_cast<uint16_t>(w);
    return Finish(text, Format::MalTrans, n, w, shared, sharedCodes);
  }

  // Ends the codes and keeps the source; `shared` (or null) the text
  // whose first `sharedCodes` codes these begin with.
  bool Finish(const void* text, Format f, int32_t n, int32_t w, const DirectText* shared, int32_t sharedCodes) {
    codes_[w] = 0;
    length_ = w;
    // Over the pairs of shared codes the table's run is the shared text's;
    // past them it is found as far as a comparison asks (TableRun).
    run_ = 0;
    runStopped_ = false;
    if (shared != nullptr) {
      const int32_t pairs = sharedCodes > 0 ? sharedCodes - 1 : 0;
      run_ = shared->run_ < pairs ? shared->run_ : pairs;
      runStopped_ = shared->runStopped_ && shared->run_ < pairs;
    }
    format_ = f;
    n_ = n;
    std::memcpy(source_, text, Bytes(f, n));
    return true;
  }

  // The codes from the first on, up to `limit` (at most Length()), at
  // which the collation table takes the step (it reads the code and the
  // one after, the terminator included): their number.
  int32_t TableRun(int32_t limit, const CodeStepTable<char16_t>& table) const {
    while (!runStopped_ && run_ < limit) {
      if (!table.Takes(static_cast<unsigned char>(codes_[run_]), static_cast<unsigned char>(codes_[run_ + 1])))
        runStopped_ = true;
      else
        ++run_;
    }
    return run_ < limit ? run_ : limit;
  }

  // The text held (Unknown: none), as given, and its length in its units.
  Format TextFormat() const { return format_; }
  const void* Source() const { return source_; }
  int32_t SourceLength() const { return n_; }

  // The TvrCode, terminated.
  const char* Codes() const { return codes_; }
  int32_t Length() const { return length_; }

 private:
  static constexpr int32_t kFastReach = 3;   // the units a Unicode fast step reads
  static constexpr int32_t kTableReach = 2;  // the bytes a MALTRANS table step reads
  static constexpr int32_t kSteps = 3 * kUnits;  // a step takes a unit (byte) at least
  static std::size_t Bytes(Format f, int32_t n) {
    return static_cast<std::size_t>(n) * (f == Format::Unicode ? sizeof(char16_t) : 1);
  }

  // The steps from the first that another text which begins with the same
  // first `units` units takes alike: the fast steps before the first
  // general one that read only units within them.
  // `reach`: the units a fast step reads from its position.
  int32_t SharedSteps(int32_t units, int32_t reach) const {
    // The steps' starts rise: the first past units - reach.
    if (units < reach) return 0;
    return CountUpTo(stepUnit_, fastSteps_, units - reach);
  }

  // Takes `shared`'s steps shared with this text (which begins with the
  // same first `units` units): their codes and where they start; `i`, `w`
  // where the next step starts in the units and in the codes.
  void TakeShared(const DirectText& shared, int32_t units, int32_t reach, int32_t& i, int32_t& w) {
    const int32_t k = shared.SharedSteps(units, reach);
    i = shared.stepUnit_[k];
    w = shared.stepCode_[k];
    CopyBlocks(codes_, shared.codes_, static_cast<std::size_t>(w));
    CopyBlocks(stepUnit_, shared.stepUnit_, static_cast<std::size_t>(k) * sizeof stepUnit_[0]);
    CopyBlocks(stepCode_, shared.stepCode_, static_cast<std::size_t>(k) * sizeof stepCode_[0]);
    steps_ = k;
  }

  // UTF-8: the units decoded from the first `common` bytes alone.
  int32_t UnitsWithin(int32_t common) const {
    // The units' ends rise.
    return CountUpTo(unitEnd_, count_, common);
  }

  // All zero to begin with (so that a thread's texts are initialised as
  // constants, with no guard on each use).
  Format format_ = Format::Unknown;  // Unknown: holds no text
  int32_t count_ = 0;                // UTF-8: the units decoded
  int32_t n_ = 0;
  // (The arrays copied by CopyBlocks with a block more.)
  static constexpr int32_t kPad = static_cast<int32_t>(kCopyBlock);
  unsigned char source_[3 * kUnits] = {};   // the text as given
  char16_t units_[kUnits + 1 + kPad] = {};  // UTF-8's units
  uint8_t unitEnd_[kUnits + kPad] = {};     // UTF-8: the byte after each unit
  char codes_[kCodes + 1 + kPad] = {};
  int32_t length_ = 0;
  // The collation table's run, as far as it has been found (TableRun),
  // and whether it ends there.
  mutable int32_t run_ = 0;
  mutable bool runStopped_ = false;
  // Where each step starts, and where the last ends (at steps_); the steps
  // before fastSteps_ are fast steps.
  uint8_t stepUnit_[kSteps + 1 + kPad] = {};
  uint16_t stepCode_[kSteps + 1 + kPad] = {};
  int32_t steps_ = 0, fastSteps_ = 0;
};

// The units (bytes for UTF-8) that two texts of `f` begin with, of the
// first `n`.
int32_t CommonPrefix(const void* text1, const void* text2, Format f, int32_t n) {
  const int32_t unit = IsUtf16Format(f) ? 2 : 1;
  return FirstDifference(static_cast<const unsigned char*>(text1), static_cast<const unsigned char*>(text2), 0,
                         n * unit) /
         unit;
}

// The texts the direct path read last on this thread: a text compared
// with its neighbours is read once, and a text takes the steps it shares
// with the last one read of its format.  Three, so that two operands of
// different formats each find the one before them of their format.
class DirectTexts {
 public:
  // `text` (`n` units of `f`, one DirectText Reads) read: the text held if
  // it is one, else read into the text least recently used but `keep` and
  // the last of its format, after that one; null where it is not read.
  const DirectText* Get(const void* text, Format f, int32_t n, const DirectText* keep, const CTvr_KorivaApp& app) {
    int source = -1;  // the last text of `f`
    for (int s = 0; s < kSlots; ++s) {
      if (slot_[s].Holds(text, f, n)) {
        used_[s] = ++clock_;
        return &slot_[s];
      }
      if (slot_[s].TextFormat() == f && (source < 0 || used_[s] > used_[source])) source = s;
    }
    int target = -1;
    for (int s = 0; s < kSlots; ++s)
      if (s != source && &slot_[s] != keep && (target < 0 || used_[s] < used_[target])) target = s;
    const DirectText* shared = source >= 0 ? &slot_[source] : nullptr;
    int32_t common = 0;
    if (shared != nullptr) {
      const int32_t m = shared->SourceLength() < n ? shared->SourceLength() : n;
      common = CommonPrefix(shared->Source(), text, f, m);
    }
    if (!slot_[target].Read(text, f, n, app, common, shared)) return nullptr;
    used_[target] = ++clock_;
    return &slot_[target];
  }

 private:
  static constexpr int kSlots = 3;
  DirectText slot_[kSlots];
  uint32_t used_[kSlots] = {};  // when each was last used (its clock_)
  uint32_t clock_ = 0;
};

DirectTexts& ThreadDirectTexts() {
  // Initialised as a constant: no guard on each use.
  static thread_local DirectTexts texts;
  DirectTexts* t = &texts;
#if defined(__GNUC__)
  // The address kept once found: GCC would find it again at every use.
  __asm__("" : "+r"(t));
#endif
  return *t;
}

// The collation units of a direct text's codes from a code on, written a
// step at a time as WriteUnits writes them at the end of a text, then its
// terminator.
class DirectUnits {
 public:
  DirectUnits(const DirectText& t, int32_t from, const CodeStepTable<char16_t>& table)
      : table_(table), codes_(t.Codes()), at_(from), length_(t.Length()) {}

  // Makes units until more than `k` are made; false where they would not
  // fit.
  bool Reach(int32_t k, const CTvrCode_CollCode& collation) {
    while (made_ <= k) {
      if (made_ + kMaxPiece + 2 > kUnits) return false;
      // A zero code ends the text, as a terminator does.
      if (at_ >= length_ || codes_[at_] == 0) {
        units_[made_++] = 0;
        ended_ = true;
        continue;
      }
      Piece<char16_t> piece;
      piece.units = units_ + made_;
      int32_t consumed = table_.Take(codes_ + at_, piece);
      if (consumed == 0) consumed = collation.WriteStep(codes_ + at_, piece);
      made_ += piece.length;
      at_ += consumed;
    }
    return true;
  }
  // Makes all the units and the terminator; false where they would not
  // fit.
  bool ReachEnd(const CTvrCode_CollCode& collation) {
    while (!ended_)
      if (!Reach(made_, collation)) return false;
    return true;
  }
  const char16_t* Units() const { return units_; }
  int32_t Made() const { return made_; }

 private:
  // Four units a code at most from the table, a piece from a general step.
  static constexpr int32_t kUnits = 4 * DirectText::kCodes + kMaxPiece + 2;
  const CodeStepTable<char16_t>& table_;  // the collation converter's
  const char* codes_;
  int32_t at_, length_, made_ = 0;
  bool ended_ = false;  // the terminator made
  char16_t units_[kUnits];
};

// CompareCollationForms of two direct texts' forms, or -2 where they do
// not fit.  Where the codes agree up to `d`, the table's steps at the
// codes before d - 1 (each reads its code and the one after, equal in
// both) write the same units in both forms and take one code each: both
// forms are written from the first code past them, as far as the first
// unit that differs.
int CompareDirect(const DirectText& a, const DirectText& b, const CTvrCode_CollCode& collation) {
  const char* x = a.Codes();
  const char* y = b.Codes();
  // The codes both begin with, terminators included in the reach.
  // (d may pass a zero code that both have: the table takes no step at
  // it, so `from` stops there at the latest, and both forms end there.)
  const int32_t n = (a.Length() < b.Length() ? a.Length() : b.Length()) + 1;
  const int32_t d = FirstDifference(reinterpret_cast<const unsigned char*>(x), reinterpret_cast<const unsigned char*>(y), 0, n);
  const CodeStepTable<char16_t>& table = collation.WriteTable();
  // The first code before d - 1 at which the table does not take the step
  // (the pairs before d are a's), or d - 1.
  const int32_t from = d > 0 ? a.TableRun(d - 1, table) : 0;
  DirectUnits ua(a, from, table), ub(b, from, table);
  for (int32_t k = 0;; ++k) {
    if (!ua.Reach(k, collation) || !ub.Reach(k, collation)) return -2;
    const char16_t p = ua.Units()[k], q = ub.Units()[k];
    if (p != q) return CompareUnits(p, q);
    if (p == 0) return 0;
  }
}

// CompareCollationForms over two cursors: past the end a form reads as
// zeros, and a zero unit ends the comparison as a terminator would.
int CompareCursors(FormCursor& a, FormCursor& b) {
  static const char16_t kEnd = 0;
  for (;;) {
    if (a.Count() == 0) a.More();
    if (b.Count() == 0) b.More();
    const int32_t na = a.Count(), nb = b.Count();
    const char16_t* pa = na > 0 ? a.Units() : &kEnd;
    const char16_t* pb = nb > 0 ? b.Units() : &kEnd;
    int32_t n = na < nb ? na : nb;
    if (n == 0) n = 1;  // one of them has ended
    for (int32_t i = 0; i < n; ++i) {
      if (pa[i] != pb[i]) return CompareUnits(pa[i], pb[i]);
      if (pa[i] == 0) return 0;
    }
    if (na == 0 || nb == 0) return 0;  // both ended (unreachable otherwise)
    a.Take(n);
    b.Take(n);
  }
}



int CompareWithCursors(const void* text1, Format format1, int32_t n1, const void* text2, Format format2,
                       int32_t n2) {
  if (DirectText::Reads(format1) && DirectText::Reads(format2)) {
    const CTvr_KorivaApp& app = TheApp();
    // Each text as read before on this thread, or read after the last of
    // its format (the second keeping the first).
    DirectTexts& t = ThreadDirectTexts();
    const DirectText* x = t.Get(text1, format1, n1, nullptr, app);
    const DirectText* y = x != nullptr ? t.Get(text2, format2, n2, x, app) : nullptr;
    if (y != nullptr) {
      const int c = CompareDirect(*x, *y, app.collation);
      if (c != -2) return c;
    }
  }
  FormCursor a, b;
  a.Start(text1, format1, n1);
  if (format1 == format2 && (format1 == Format::Unicode || format1 == Format::Utf8)) {
    // The units (bytes) both texts begin with.
    int32_t common = 0;
    const int32_t n = n1 < n2 ? n1 : n2;
    if (format1 == Format::Unicode) {
      const char16_t* x = static_cast<const char16_t*>(text1);
      const char16_t* y = static_cast<const char16_t*>(text2);
      while (common < n && x[common] == y[common]) ++common;
    } else {
      const char* x = static_cast<const char*>(text1);
      const char* y = static_cast<const char*>(text2);
      while (common < n && x[common] == y[common]) ++common;
    }
    a.SkipShared(common);
    b.Follow(a, text2, n2);
  } else {
    b.Start(text2, format2, n2);
  }
  return CompareCursors(a, b);
}

// Makes the collation form of `text` (`n` units of format `f`) in `form`:
// read into TvrCode in `tvr` (through `scratch` where the reader needs it),
// then written as collation units.  All three buffers hold `capacity`
// bytes, RequiredBufferSize(n) at least.  False when the format cannot be
// compared.
bool MakeCollationForm(const void* text, Format f, int32_t n, char* tvr, char* scratch, char16_t* form,
                       int32_t capacity) {
  const int32_t cap16 = capacity / 2;
  if (f == Format::CollCode) {
    // Copied unchanged, terminator included.
    const char16_t* src = static_cast<const char16_t*>(text);
    int32_t i = 0;
    for (; i < n && i < cap16 - 1; ++i) form[i] = src[i];
    form[i] = 0;
    return true;
  }
  if (!ReadTvrCode(f, text, n, tvr, scratch, capacity)) return false;
  TheApp().collation.FromTvrCode(tvr, -1, form, cap16);
  return true;
}

// Per-thread buffers of the reentrant comparison: they grow to the longest
// text the thread has compared and are reused.
struct ThreadBuffers {
  std::vector<char> tvr, scratch, a, b;
  bool Reserve(std::size_t bytes) {
    try {
      for (std::vector<char>* v : {&tvr, &scratch, &a, &b})
        if (v->size() < bytes) v->resize(bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

ThreadBuffers& Buffers() {
  static thread_local ThreadBuffers buffers;
  return buffers;
}

char16_t* Units16(std::vector<char>& v) { return reinterpret_cast<char16_t*>(v.data()); }

// Each unit low byte first, the order CompareUnits compares in, so that
// memcmp of two keys orders as CompareCollationForms does.
void PutKeyUnits(const char16_t* units, int32_t n, unsigned char* key) {
  for (int32_t i = 0; i < n; ++i) {
    key[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
    key[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
  }
}

}  // namespace

int CompareCollationForms(const char16_t* a, const char16_t* b) {
  // Over the longer form's length: at the shorter one's terminator the
  // longer has a nonzero unit, so a prefix sorts first.
  for (int32_t i = 0;; ++i) {
    if (const int c = CompareUnits(a[i], b[i])) return c;
    if (a[i] == 0) return 0;
  }
}

int32_t CompareText(const void* text1, Format format1, const void* text2, Format format2) {
  const int32_t n1 = MeasureText(text1, format1);
  const int32_t n2 = MeasureText(text2, format2);
  ConversionWorkspace& ws = TheWorkspace();
  platform::MutexLock lock(ws.mutex);
  const int64_t size = RequiredBufferSize(n1 > n2 ? n1 : n2);
  if (size > kMaxBufferSize || !ws.Reserve(static_cast<int32_t>(size))) return 0;
  if (FormCursor::Reads(format1) && FormCursor::Reads(format2))
    return CompareWithCursors(text1, format1, n1, text2, format2, n2);
  if (!MakeCollationForm(text1, format1, n1, ws.c, ws.a, ws.a16(), ws.capacity)) return -1;
  if (!MakeCollationForm(text2, format2, n2, ws.c, ws.b, ws.b16(), ws.capacity)) return -1;
  return CompareCollationForms(ws.a16(), ws.b16());
}

int CompareTextReentrant(const void* text1, Format format1, const void* text2, Format format2) {
  if (!CanCompare(format1) || !CanCompare(format2)) return -2;
  const int32_t n1 = MeasureText(text1, format1);
  const int32_t n2 = MeasureText(text2, format2);
  const int64_t size = RequiredBufferSize(n1 > n2 ? n1 : n2);
  if (size > kMaxBufferSize) return -2;
  if (FormCursor::Reads(format1) && FormCursor::Reads(format2))
    return CompareWithCursors(text1, format1, n1, text2, format2, n2);
  ThreadBuffers& t = Buffers();
  if (!t.Reserve(static_cast<std::size_t>(size))) return -2;
  const int32_t capacity = static_cast<int32_t>(size);
  MakeCollationForm(text1, format1, n1, t.tvr.data(), t.scratch.data(), Units16(t.a), capacity);
  MakeCollationForm(text2, format2, n2, t.tvr.data(), t.scratch.data(), Units16(t.b), capacity);
  return CompareCollationForms(Units16(t.a), Units16(t.b));
}

std::size_t MakeSortKey(const void* text, Format format, unsigned char* key, std::size_t keyBytes) {
  if (!CanCompare(format)) return 0;
  const int32_t n = MeasureText(text, format);
  if (DirectText::Reads(format)) {
    // A short text's form made as the comparison makes it.
    // Read after the text before it, as the lines of a sort come.
    const CTvr_KorivaApp& app = TheApp();
    if (const DirectText* t = ThreadDirectTexts().Get(text, format, n, nullptr, app)) {
      DirectUnits form(*t, 0, app.collation.WriteTable());
      if (form.ReachEnd(app.collation)) {
        const std::size_t units = static_cast<std::size_t>(form.Made() - 1);
        if (key != nullptr && 2 * units <= keyBytes) PutKeyUnits(form.Units(), static_cast<int32_t>(units), key);
        return 2 * units;
      }
    }
  }
  const int64_t size = RequiredBufferSize(n);
  // A key needs the whole form: made whole, by the converters' loops.
  ThreadBuffers& t = Buffers();
  if (size > kMaxBufferSize || !t.Reserve(static_cast<std::size_t>(size))) return 0;
  MakeCollationForm(text, format, n, t.tvr.data(), t.scratch.data(), Units16(t.a), static_cast<int32_t>(size));
  const char16_t* form = Units16(t.a);
  const std::size_t units = static_cast<std::size_t>(TextLength(form));
  if (key != nullptr && 2 * units <= keyBytes) PutKeyUnits(form, static_cast<int32_t>(units), key);
  return 2 * units;
}

void SetPropertyValue(const char* key, const char* value) {
  platform::MutexLock lock(TheWorkspace().mutex);
  CTvr_KorivaApp& app = TheApp();
  app.properties.Set(key, value);
  app.options = OptionsFromStore(app.properties);
}

}  // namespace tvr
