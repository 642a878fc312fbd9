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

// The collation table (collation_tables.cpp): one unit each side, every pair
// added Both and Sorted.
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
  const CodeStepTable<char16_t>& WriteTable() const { return writeTable_; }
  int32_t ReadStep(const char16_t* at, Piece<char>& piece) const;

  CByte2WordMap collationTable;

 protected:
  // Builds the fast path once collationTable is filled.
  void BuildWriteTable();

 private:
  CodeStepTable<char16_t> writeTable_;
};

// The current generation of the collation table, filled by its constructor.
class CTvrCode_CollCode50 : public CTvrCode_CollCode {
 public:
  CTvrCode_CollCode50();
};

}  // namespace tvr

#endif  // TVR_UNICODE_COLLATION_H
