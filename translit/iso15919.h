// CTvrCode_iso15919: TvrCode <-> ISO 15919 romanization of Malayalam in UTF-16
// (the "ISO15919" format; "ISO15919_UTF_8" is the same text in UTF-8, which
// the pipeline converts around this class).
//
// Writing uses precomposed letters where Unicode has them (ā U+0101, ṭ
// U+1E6D) and a colon between two letters that would otherwise read as one
// ("k:h" for k + h, "a:i" for a + i).  Reading accepts precomposed and
// decomposed forms alike and ignores case: the input is lower-cased with the
// full Unicode mapping first (see unicode_lower.h).
//
// The table is empty after construction; the application object calls Fill()
// once while the library initialises.  Calls must be serialised (the library
// holds one mutex around every conversion): ToTvrCode keeps its working copy
// in a member.
#ifndef TVR_TRANSLIT_ISO15919_H
#define TVR_TRANSLIT_ISO15919_H

#include <cstdint>
#include <vector>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/normaliser.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "translit/byte_step_runs.h"
#include "translit/iso15919_fast.h"
#include "translit/iso15919_writer.h"

namespace tvr {

// The romanization (data in iso15919_tables.cpp): the half-u pairs, added
// first, then the rest, the digits (core/digit_rows.h) and the number signs.
namespace iso15919 {
extern const TableView<WordPair> kHalfU;
extern const TableView<WordPair> kRomanization;
extern const TableView<WordPair> kNumberSigns;  // added after the digits
}  // namespace iso15919

class CTvrCode_iso15919 {
 public:
  CTvrCode_iso15919() = default;
  CTvrCode_iso15919(const CTvrCode_iso15919&) = delete;
  CTvrCode_iso15919& operator=(const CTvrCode_iso15919&) = delete;

  // Fills romanizationTable: the two half-u pairs first, then the other 169
  // pairs.  A second call does nothing.
  void Fill();

  // TvrCode (zero-terminated bytes; `length` bytes, -1 = all) to UTF-16
  // romanization in `output` (`capacity` units, terminator included).
  // Unmapped codes are dropped; an escape writes the unit it carries.
  // Returns the number of TvrCode bytes consumed.
  int32_t FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const;

  // UTF-16 romanization (zero-terminated; `length` units, -1 = all) to
  // TvrCode in `output` (`capacity` bytes, terminator included).  Characters
  // without a pair become escapes; control characters are copied.  Returns
  // the number of input units consumed.  The romanization is read
  // lower-cased: if the lower-cased copy cannot be allocated, the output is
  // left empty and the result is 0.
  int32_t ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const;
  // ToTvrCode and then `normaliser`'s Normalise in one pass: each step's
  // piece folded as it is written (TvrCodeNormaliser::Fold), the table's
  // steps by a second reading table of folded pieces, built on the first
  // call (`normaliser` is the same at every call).
  int32_t ToFoldedTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity,
                          const TvrCodeNormaliser& normaliser) const;

  // One step of each direction, for the stream stages; ReadStep reads
  // lower-cased text.
  int32_t WriteStep(const char* at, Piece<char16_t>& piece) const;
  // WriteStep where the write table does not take the step (a stage that
  // asked the table first): an escape's unit, or the general step.
  int32_t WriteStepPastTable(const char* at, Piece<char16_t>& piece) const;
  // The same step without its fast path (core/code_step_table.h).
  int32_t GeneralWriteStep(const char* at, Piece<char16_t>& piece) const;
  const CodeStepTable<char16_t>& WriteTable() const { return WritePaths(), writeTable_; }
  const translit::ByteStepRuns<char16_t>& WriteRuns() const { return WritePaths(), writeRuns_; }

  // FromTvrCode's romanization of the whole text (`unitCapacity` units for
  // it, terminator included) as platform::Utf16ToUtf8 writes it into
  // `output` (`capacity` bytes, terminator included), made without the
  // UTF-16 text: the bytes written before the terminator.
  int32_t FromTvrCodeToUtf8(const char* input, char* output, int32_t capacity, int32_t unitCapacity) const;
  // The write table's piece for a step at `code` in UTF-8: `plain` where
  // the table has one and none of its units is a surrogate (those go by
  // their neighbours), `units` its UTF-16 length.  Bytes past `length` are
  // zero: kUtf8Pad bytes are copied at once.
  static constexpr int32_t kUtf8Pad = 16;
  struct Utf8Entry {
    unsigned char bytes[kUtf8Pad];
    uint8_t length;
    uint8_t units;
    bool plain;
    // Where plain and writing something, the classes of codes after it
    // before which the write table's runs take it (ByteStepRuns::Follow);
    // else none.
    uint64_t runs;
  };
  const Utf8Entry& WriteUtf8Entry(unsigned char code) const { return WritePaths(), utf8_[code]; }
  // All 256, by code, for a loop that asks once.
  const Utf8Entry* WriteUtf8Entries() const { return WritePaths(), utf8_; }
  int32_t ReadStep(const char16_t* at, Piece<char>& piece) const;
  // The same step without its fast path (translit/iso15919_fast.h).
  int32_t GeneralReadStep(const char16_t* at, Piece<char>& piece) const;
  const translit::Iso15919ReadTable& ReadTable() const { return ReadPaths(), readTable_; }

  const CByte2WordMap& RomanizationTable() const { return romanizationTable; }

 private:
  CByte2WordMap romanizationTable;
  bool escapesUnpaired_ = false;  // set by Fill: no pair's TvrCode starts with an escape
  // The fast path of each direction, built from the table and its general
  // step on the first step after Fill that wants it: whether it is there.
  bool WritePaths() const { return writeFast_.Use([this] { BuildWritePaths(); }); }
  bool ReadPaths() const { return readFast_.Use([this] { BuildReadPaths(); }); }
  void BuildWritePaths() const;
  void BuildReadPaths() const;
  // The steps, with the tables where `tables` (asked once per text).
  inline int32_t WriteStepWith(bool tables, const char* at, Piece<char16_t>& piece) const;
  inline int32_t ReadStepWith(bool tables, const char16_t* at, Piece<char>& piece) const;
  // ToTvrCode's steps from input[at] read straight from the input while it
  // is its own lower-case form, as far as they can go without a piece cut
  // and without a step that reads past the text: where they stop.
  template <class General>
  int32_t ReadAsItIs(const translit::Iso15919ReadTable& table, General& general, const char16_t* input, int32_t at,
                     int32_t length, char* output, int32_t capacity, int32_t& written) const;
  // ToTvrCode's loop with `table` (none: the general step alone) and the
  // `general` step it agrees with.
  template <class General>
  int32_t ReadWith(const translit::Iso15919ReadTable* table, General general, const char16_t* input, int32_t length,
                   char* output, int32_t capacity) const;
  BuiltOnFirstUse writeFast_, readFast_, foldedFast_;
  mutable CodeStepTable<char16_t> writeTable_;
  mutable translit::ByteStepRuns<char16_t> writeRuns_;  // the write table by runs
  mutable Utf8Entry utf8_[256] = {};
  mutable translit::Iso15919ReadTable readTable_;
  mutable translit::Iso15919ReadTable foldedTable_;  // for ToFoldedTvrCode
};

}  // namespace tvr

#endif  // TVR_TRANSLIT_ISO15919_H
