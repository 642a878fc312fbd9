// TvrCode <-> the collation code ("COLLCODE"), a UTF-16 private-use form of
// TvrCode whose units sort in TvrCode order.  Codes without a collation unit
// vanish when writing; units that are no collation unit travel as escapes
// when reading.
#ifndef TVR_UNICODE_COLLATION_H
#define TVR_UNICODE_COLLATION_H

#include <cstdint>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/step_loop.h"

namespace tvr {

// The collation table (data in collation_tables.cpp).
namespace collation {
extern const TableView<WordPair> kCollation;
}  // namespace collation

class CTvrCode_CollCode {
 public:
  // TvrCode to collation code; `capacity` in UTF-16 units.  Returns bytes consumed.
  int32_t FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const;
  // Collation code to TvrCode; `capacity` in bytes.  Returns units consumed.
  int32_t ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const;

  // One step of each direction, for the stream stages.
  int32_t WriteStep(const char* at, Piece<char16_t>& piece) const;
  // The same step without its fast path (core/code_step_table.h).
  int32_t GeneralWriteStep(const char* at, Piece<char16_t>& piece) const;
  const CodeStepTable<char16_t>& WriteTable() const { return WritePaths(), writeTable_; }
  int32_t ReadStep(const char16_t* at, Piece<char>& piece) const;
  // The same step without its fast path: a table of the collation units'
  // page, built from this step.
  int32_t GeneralReadStep(const char16_t* at, Piece<char>& piece) const;
  // The page of UTF-16 units the reading table covers.
  static constexpr char16_t kReadPage = 0xE800;
  // The code a step at the unit `u` writes taking only it, whatever
  // follows, or -1; and the unit so written for the code `b`, or -1 (both
  // -1 without the fast paths).
  int32_t CodeByUnit(char16_t u) const { return CodeByUnitWith(ReadPaths(), u); }
  int32_t UnitByCode(unsigned char b) const { return UnitByCodeWith(WritePaths(), b); }

  CByte2WordMap collationTable;

 private:
  // The fast path of each direction, built from collationTable (filled by
  // the constructor) and its general step on the first step that wants it:
  // whether it is there.
  bool WritePaths() const { return writeFast_.Use([this] { BuildWritePaths(); }); }
  bool ReadPaths() const { return readFast_.Use([this] { BuildReadPaths(); }); }
  void BuildWritePaths() const;
  void BuildReadPaths() const;
  // The steps, with the tables where `tables` (asked once per text).
  inline int32_t WriteStepWith(bool tables, const char* at, Piece<char16_t>& piece) const;
  inline int32_t ReadStepWith(bool tables, const char16_t* at, Piece<char>& piece) const;
  int32_t CodeByUnitWith(bool tables, char16_t u) const {
    const char code = tables && (u & 0xFF00) == kReadPage ? readByUnit_[u & 0xFF] : 0;
    return code != 0 ? static_cast<unsigned char>(code) : -1;
  }
  int32_t UnitByCodeWith(bool tables, unsigned char b) const { return tables ? unitByCode_[b] : -1; }
  BuiltOnFirstUse writeFast_, readFast_;
  mutable CodeStepTable<char16_t> writeTable_;
  // The code a unit of kReadPage reads as, whatever follows, or 0.
  mutable char readByUnit_[256] = {};
  // The unit a code writes, whatever follows, or -1: runs of such codes are
  // written a unit per code (RunSteps).
  mutable int32_t unitByCode_[256] = {};
};

// The current generation of the collation table, filled by its constructor.
class CTvrCode_CollCode50 : public CTvrCode_CollCode {
 public:
  CTvrCode_CollCode50();
};

}  // namespace tvr

#endif  // TVR_UNICODE_COLLATION_H
