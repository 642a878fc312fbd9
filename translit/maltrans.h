// MALTRANS: the ASCII Roman transliteration of Malayalam, read into TvrCode
// and written from it.
//
// Each letter, sign, digit or mark has one or more spellings of one or two
// characters; upper and lower case are different letters ("t" is ta, "T" is
// the retroflex Ta).  One list of spelling/code pairs, split into four
// tables, serves both directions: reading takes the longest spelling that
// matches, writing takes each code's output spelling (the shortest, and of
// equal lengths the one listed first).  Writing adds a mark where two
// neighbouring spellings would run together into another letter, so that
// what it writes reads back as the same letters.  A character with no
// spelling travels as "#hhhh;".
#ifndef TVR_TRANSLIT_MALTRANS_H
#define TVR_TRANSLIT_MALTRANS_H

#include <cstdint>
#include <cstring>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "translit/byte_step_runs.h"

namespace tvr {

// The four tables (data in maltrans_tables.cpp), tried in this order.
namespace maltrans {
extern const TableView<BytePair> kSpecial;
extern const TableView<BytePair> kVowels;
extern const TableView<BytePair> kConsonants;
extern const TableView<BytePair> kSymbols;  // the digits (core/digit_rows.h) follow
}  // namespace maltrans

class CTvrCode_MalTrans {
 public:
  // Builds the four tables from their pairs (maltrans_tables.cpp).
  CTvrCode_MalTrans();

  // MALTRANS text (8-bit, zero-terminated) to TvrCode.  `length` is the
  // number of bytes to convert (-1 or any value not less than the text's
  // length: all of it); `capacity` counts output bytes, terminator included.
  // The output is emptied first and always terminated; it holds whole steps
  // only.  Returns the number of input bytes consumed.
  int32_t ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // TvrCode (zero-terminated) to MALTRANS, with the same arguments and
  // result.
  int32_t FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const;

  // The tables, tried in this order in each step.
  const CByte2ByteMap& Special() const { return special; }
  const CByte2ByteMap& Vowels() const { return vowels; }
  const CByte2ByteMap& Consonants() const { return consonants; }
  const CByte2ByteMap& Symbols() const { return symbols; }

  // One step of each direction, for the stream stages.
  int32_t ReadStep(const char* at, Piece<char>& piece) const;
  // Inline, so that the loops over a text and the stream stage take the
  // one-code entries and the escapes without a call.
  int32_t WriteStep(const char* at, Piece<char>& piece) const { return WriteStepWith(WritePaths(), at, piece); }
  // The same with the table where `tables` (asked once per text).
  int32_t WriteStepWith(bool tables, const char* at, Piece<char>& piece) const {
    if (tables)
      if (const int32_t n = writeTable_.Take(at, piece)) return n;
    // An escape as the readers write it, four upper-case digits not all
    // zero: its spelling "#hhhh;" has the same digits.
    if (static_cast<unsigned char>(at[0]) == kTvrEscape && IsWrittenEscape(at)) {
      char* d = piece.units + piece.length;
      d[0] = '#';
      std::memcpy(d + 1, at + 1, kEscapeLength - 1);
      d[kEscapeLength] = ';';
      piece.length += kEscapeLength + 1;
      return kEscapeLength;
    }
    return GeneralWriteStep(at, piece);
  }
  // The same step without its fast path (core/code_step_table.h).
  int32_t GeneralReadStep(const char* at, Piece<char>& piece) const;
  int32_t GeneralWriteStep(const char* at, Piece<char>& piece) const;
  const CodeStepTable<char>& ReadTable() const { return ReadPaths(), readTable_; }
  // The reading steps that take two codes ("~g", "rx", "Sh", "dh", "^^"),
  // where the three codes decide them.
  const CodePairStepTable<char>& ReadPairTable() const { return ReadPaths(), readPairs_; }
  const CodeStepTable<char>& WriteTable() const { return WritePaths(), writeTable_; }
  // The read table's steps by runs for whole texts, but at '#' (an escape
  // may follow it).
  const translit::ByteStepRuns<char>& ReadRuns() const { return ReadPaths(), readRuns_; }
  // The write table's steps by runs.
  const translit::ByteStepRuns<char>& WriteRuns() const { return WritePaths(), writeRuns_; }

 private:

  CByte2ByteMap special;
  CByte2ByteMap vowels;
  CByte2ByteMap consonants;
  CByte2ByteMap symbols;
  // The fast path of each direction, built from the tables and its general
  // step on the first step that wants it: whether it is there.
  bool ReadPaths() const { return readFast_.Use([this] { BuildReadPaths(); }); }
  bool WritePaths() const { return writeFast_.Use([this] { BuildWritePaths(); }); }
  void BuildReadPaths() const;
  void BuildWritePaths() const;
  // The steps, with the tables where `tables` (asked once per text).
  inline int32_t ReadStepWith(bool tables, const char* at, Piece<char>& piece) const;
  BuiltOnFirstUse readFast_, writeFast_;
  mutable CodeStepTable<char> readTable_;
  mutable CodePairStepTable<char> readPairs_;
  mutable translit::ByteStepRuns<char> readRuns_;
  mutable CodeStepTable<char> writeTable_;
  mutable translit::ByteStepRuns<char> writeRuns_;
};

}  // namespace tvr

#endif  // TVR_TRANSLIT_MALTRANS_H
