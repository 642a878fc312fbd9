// A text converted piece by piece through one koriva stream, with the
// tool's terminal side around it: UTF-8 text decoded to UTF-16 and back for
// the formats the library handles as UTF-16, lines and columns counted as
// the text goes by, and the characters lost counted with the first one's
// place.
#ifndef KORIVA_CLI_CONVERT_H
#define KORIVA_CLI_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "utf.h"
#include "koriva.h"

namespace koriva_cli {

// A format as the tool sees it.
struct FormatRef {
  const koriva_format_info* info = nullptr;

  const char* name() const { return info->name; }
  // The library takes and gives UTF-16 units; the tool reads and writes UTF-8.
  bool utf16() const { return info->unit_bytes == 2; }
  // The tool's side is UTF-8 (a leading byte-order mark is not text).
  bool utf8_text() const;
  // The tool's side is bytes of any value (a legacy font encoding, TvrCode).
  bool any_bytes() const;
};

// Where a unit of the text stands.
struct Place {
  size_t file = 0;
  uint64_t line = 1, column = 1;
};

// Counts lines and columns in the units fed to the library and keeps the
// last few pieces, so that an offset that the library reports (a loss, a
// zero unit) can be placed.  Columns count characters: UTF-8 lead bytes,
// UTF-16 units that are not low surrogates, or bytes.
class Places {
 public:
  Places(int unit_bytes, bool utf8) : unit_bytes_(unit_bytes), utf8_(utf8) {}

  void StartFile(size_t file);
  // The next `n` units fed; the data must stay valid for the next
  // kKept - 1 pieces.
  void Feed(const void* units, size_t n);
  // The place of unit `offset` (counted from the start of the text), when
  // it lies in a piece still kept.
  bool Locate(uint64_t offset, Place* place) const;
  uint64_t fed() const { return fed_; }

  static constexpr int kKept = 4;

 private:
  struct Piece {
    const void* data = nullptr;
    size_t n = 0;
    uint64_t start = 0;
    Place place;  // of its first unit
  };
  void Advance(const void* units, size_t n, Place& place) const;

  int unit_bytes_;
  bool utf8_;
  Piece pieces_[kKept];
  int next_ = 0;  // the slot the next piece takes
  uint64_t fed_ = 0;
  Place place_;
};

// A character lost, or a zero unit met.
struct Loss {
  bool known = false;
  uint64_t at = 0;       // its offset in the units fed
  uint32_t character = 0;
  bool placed = false;
  Place place;
};

class Converter {
 public:
  // Output is handed to `sink` with `context`; it returns false to stop.
  using Sink = bool (*)(void* context, const unsigned char* data, size_t n);

  Converter(koriva_stream* stream, FormatRef from, FormatRef to, Sink sink, void* context);

  // Converts the next piece as read (UTF-8 for a UTF-16 format; at most
  // kPiece bytes; the data must stay valid for the next Places::kKept - 1
  // pieces); `last` ends the text.  Returns kExitOk; kExitUsage at a zero
  // unit (zero() says where); or kExitFailure when the sink or the library
  // failed (after a message).
  int Feed(const unsigned char* data, size_t n, bool last);
  // Tells the converter that the next piece starts file `file`.
  void StartFile(size_t file) { places_.StartFile(file); }

  // Characters lost so far: the library's count, the tool's own UTF-8
  // replacements, surrogates without partner in the output.
  uint64_t lost() const;
  const Loss& first_loss() const { return first_; }
  // Set when Feed stopped at a zero unit.
  const Loss& zero() const { return zero_; }

 private:
  int FeedUnits(const void* units, size_t n, bool last);
  bool Emit(const void* units, size_t n);
  void Note(uint64_t at, uint32_t character);

  koriva_stream* stream_;
  FormatRef from_, to_;
  Sink sink_;
  void* context_;
  Utf8ToUtf16 decoder_;
  Utf16ToUtf8 encoder_;
  Places places_;
  std::vector<char16_t> wide_;   // Places::kKept slots of decoded input
  int wide_slot_ = 0;
  std::vector<unsigned char> out_;      // the library's output
  std::vector<unsigned char> encoded_;  // the same as UTF-8
  bool library_loss_seen_ = false;
  bool decoder_loss_seen_ = false;
  Loss first_, zero_;
};

// The largest piece Converter::Feed takes.
constexpr size_t kPiece = 64 * 1024;

// Converts a whole small text (a date) through `stream`, opened from `from`
// to `to`, each side in the tool's text form; false after printing why.
bool ConvertSmall(koriva_stream* stream, const std::string& text, FormatRef from, FormatRef to,
                  std::string& result);

}  // namespace koriva_cli

#endif  // KORIVA_CLI_CONVERT_H
