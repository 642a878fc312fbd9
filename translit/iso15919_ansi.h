// CTvrCode_iso15919Ansi: TvrCode <-> the 8-bit ISO 15919 font encoding
// ("ISO15919_ANSI"): the romanization of CTvrCode_iso15919 with plain Latin
// letters, digits and punctuation as ASCII and each letter with a diacritic
// as one byte from 0xA1 up (ā 0xA1, ḍ 0xA2, ē 0xA3, ...).
//
// Unlike the UTF-16 form the input is matched exactly as given (no case
// folding), the colon rule also separates ch, ś and s from a following h, and
// an escape is written as its single byte when it has one.
//
// The table is empty after construction; the application object calls Fill()
// once while the library initialises.  The converter keeps no state.
#ifndef TVR_TRANSLIT_ISO15919_ANSI_H
#define TVR_TRANSLIT_ISO15919_ANSI_H

#include <cstdint>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/step_loop.h"
#include "translit/byte_step_runs.h"

namespace tvr {

// The font encoding (data in iso15919_ansi_tables.cpp): the half-u pair,
// added first, then the rest and the digits (core/digit_rows.h).
namespace iso15919_ansi {
extern const TableView<BytePair> kHalfU;
extern const TableView<BytePair> kRomanization;
}  // namespace iso15919_ansi

class CTvrCode_iso15919Ansi {
 public:
  CTvrCode_iso15919Ansi() = default;
  CTvrCode_iso15919Ansi(const CTvrCode_iso15919Ansi&) = delete;
  CTvrCode_iso15919Ansi& operator=(const CTvrCode_iso15919Ansi&) = delete;

  // Fills romanizationTable: the half-u pair first, then the other 134
  // pairs.  A second call does nothing.
  void Fill();

  // TvrCode (zero-terminated; `length` bytes, -1 = all) to the 8-bit
  // encoding in `output` (`capacity` bytes, terminator included).  Unmapped
  // codes are dropped; an escape of a unit from 1 to 0xFF writes that byte,
  // any other escape "?".  Returns the number of TvrCode bytes consumed.
  int32_t FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // The 8-bit encoding (zero-terminated; `length` bytes, -1 = all) to
  // TvrCode.  Unmapped ASCII becomes escapes, unmapped bytes from 0x80 up
  // are dropped, control characters are copied.  Returns the number of
  // input bytes consumed.
  int32_t ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // One step of each direction, for the stream stages.
  int32_t WriteStep(const char* at, Piece<char>& piece) const;
  // The same step without its fast path (core/code_step_table.h).
  int32_t GeneralWriteStep(const char* at, Piece<char>& piece) const;
  const CodeStepTable<char>& WriteTable() const { return WritePaths(), writeTable_; }
  const translit::ByteStepRuns<char>& WriteRuns() const { return WritePaths(), writeRuns_; }
  int32_t ReadStep(const char* at, Piece<char>& piece) const;
  // The same step without its fast path.
  int32_t GeneralReadStep(const char* at, Piece<char>& piece) const;
  const CodeStepTable<char>& ReadTable() const { return ReadPaths(), readTable_; }
  const translit::ByteStepRuns<char>& ReadRuns() const { return ReadPaths(), readRuns_; }

  const CByte2ByteMap& RomanizationTable() const { return romanizationTable; }

 private:
  CByte2ByteMap romanizationTable;
  // The fast path of each direction, built from the table and its general
  // step on the first step after Fill that wants it: whether it is there.
  bool WritePaths() const { return writeFast_.Use([this] { BuildWritePaths(); }); }
  bool ReadPaths() const { return readFast_.Use([this] { BuildReadPaths(); }); }
  void BuildWritePaths() const;
  void BuildReadPaths() const;
  // The steps, with the tables where `tables` (asked once per text).
  inline int32_t WriteStepWith(bool tables, const char* at, Piece<char>& piece) const;
  inline int32_t ReadStepWith(bool tables, const char* at, Piece<char>& piece) const;
  BuiltOnFirstUse writeFast_, readFast_;
  mutable CodeStepTable<char> writeTable_;
  mutable CodeStepTable<char> readTable_;
  mutable translit::ByteStepRuns<char> writeRuns_, readRuns_;  // the tables by runs, for whole texts
};

}  // namespace tvr

#endif  // TVR_TRANSLIT_ISO15919_ANSI_H
