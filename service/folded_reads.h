// The 8-bit ISO 15919 reader with the normaliser's folding in its own
// steps: the whole text's reading and the stream's reader stage take one
// pass where reading and folding would take two.  Its runs are the
// reader's, but at the codes whose piece the normaliser changes (the
// candrabindu, the vocalic l̥, ê, ô, the second anusvara): those go by the
// reader's step, folded.  The same TvrCode as the reader followed by
// TvrCodeNormaliser::Normalise, for any text.
#ifndef TVR_SERVICE_FOLDED_READS_H
#define TVR_SERVICE_FOLDED_READS_H

#include <cstdint>

#include "core/code_step_table.h"
#include "core/normaliser.h"
#include "translit/byte_step_runs.h"
#include "translit/iso15919_ansi.h"

namespace tvr {

class FoldedIso15919AnsiReads {
 public:
  FoldedIso15919AnsiReads(const CTvrCode_iso15919Ansi& reader, const TvrCodeNormaliser& normaliser)
      : reader_(reader), normaliser_(normaliser) {}
  FoldedIso15919AnsiReads(const FoldedIso15919AnsiReads&) = delete;
  FoldedIso15919AnsiReads& operator=(const FoldedIso15919AnsiReads&) = delete;

  // The reader's step, folded.
  int32_t Step(const char* at, Piece<char>& piece) const {
    const int32_t from = piece.length;
    const int32_t n = reader_.ReadStep(at, piece);
    normaliser_.Fold(piece, from);
    return n;
  }
  // The runs, built on first use; empty (taking nothing) where they could
  // not be built.
  const translit::ByteStepRuns<char>& Runs() const {
    built_.Use([this] { Build(); });
    return runs_;
  }
  // The whole text, as ToTvrCode and then Normalise convert it.
  int32_t Read(const char* input, int32_t length, char* output, int32_t capacity) const {
    return translit::RunStepsByRuns(Runs(), input, length, output, capacity,
                                    [this](const char* at, Piece<char>& piece) { return Step(at, piece); });
  }
  const TvrCodeNormaliser& Normaliser() const { return normaliser_; }

 private:
  void Build() const {
    runs_.Build(reader_.ReadTable(), [](unsigned char) { return false; },
                [this](const Piece<char>& piece) { return normaliser_.Keeps(piece.units, piece.length); });
  }
  const CTvrCode_iso15919Ansi& reader_;
  const TvrCodeNormaliser& normaliser_;
  BuiltOnFirstUse built_;
  mutable translit::ByteStepRuns<char> runs_{};
};

}  // namespace tvr

#endif  // TVR_SERVICE_FOLDED_READS_H
