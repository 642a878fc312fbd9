// A text converted piece by piece through one koriva stream (see convert.h).
#include "convert.h"

#include <algorithm>
#include <cstring>

#include "io.h"

namespace koriva_cli {

namespace {

// Text moves through Converter::Feed in pieces. UTF-8 for a UTF-16 format is decoded first, the
// units are recorded in Places, and FeedUnits then runs them through koriva_convert and passes
// each batch of output to the sink by way of Emit. Recording has to come before conversion,
// because offsets reported for losses and zero units are turned into lines and columns from the
// recorded pieces. ConvertSmall drives the same path for a string held in memory.
constexpr size_t kOutputUnits = 128 * 1024;  // the library's output per call

}  // namespace

// Only the first five characters are compared, so a longer description that begins with "UTF-8"
// counts too.
bool FormatRef::utf8_text() const { return std::strncmp(info->text_form, "UTF-8", 5) == 0; }
bool FormatRef::any_bytes() const { return std::strcmp(info->text_form, "bytes") == 0; }

// ---- places ----

void Places::StartFile(size_t file) {
  // Line and column restart at 1, but fed_ runs on, so offsets keep counting across files.
  place_ = Place{};
  place_.file = file;
}

void Places::Advance(const void* units, size_t n, Place& place) const {
  if (n == 0) return;
  if (unit_bytes_ == 2) {
    const char16_t* u = static_cast<const char16_t*>(units);
    for (size_t i = 0; i < n; ++i) {
      // A surrogate pair moves the column by one: its high half is counted and its low half
      // skipped, even when the two fall in different pieces.
      if (u[i] == u'\n') {
        ++place.line, place.column = 1;
      } else if (u[i] < 0xDC00 || u[i] > 0xDFFF) {
        ++place.column;
      }
    }
    return;
  }
  const unsigned char* b = static_cast<const unsigned char*>(units);
  const unsigned char* end = b + n;
  // Whole lines first, by memchr; then the characters of the last one.
  for (const void* nl; (nl = std::memchr(b, '\n', static_cast<size_t>(end - b))) != nullptr;) {
    b = static_cast<const unsigned char*>(nl) + 1;
    ++place.line, place.column = 1;
  }
  if (!utf8_) {
    place.column += static_cast<uint64_t>(end - b);
    return;
  }
  for (; b < end; ++b)
    if ((*b & 0xC0) != 0x80) ++place.column;
}

void Places::Feed(const void* units, size_t n) {
  Piece& p = pieces_[next_];
  next_ = (next_ + 1) % kKept;
  p.data = units;
  p.n = n;
  // Start and place are stored before Advance moves place_ on, so they describe the piece's first
  // unit.
  p.start = fed_;
  p.place = place_;
  Advance(units, n, place_);
  fed_ += n;
}

bool Places::Locate(uint64_t offset, Place* place) const {
  for (const Piece& p : pieces_) {
    if (p.data == nullptr || offset < p.start || offset > p.start + p.n) continue;
    *place = p.place;
    // Recounts from the piece's start, which is why its data must still be intact here.
    Advance(p.data, static_cast<size_t>(offset - p.start), *place);
    return true;
  }
  if (offset == fed_) {  // the end of the text, past every piece
    *place = place_;
    return true;
  }
  return false;
}

// ---- converter ----

Converter::Converter(koriva_stream* stream, FormatRef from, FormatRef to, Sink sink, void* context)
    : stream_(stream),
      from_(from),
      to_(to),
      sink_(sink),
      context_(context),
      places_(from.info->unit_bytes, from.utf8_text() && !from.utf16()),
      out_(kOutputUnits * static_cast<size_t>(to.info->unit_bytes)) {
  // One slot for each piece that Places keeps, since its pieces point into this buffer.
  if (from_.utf16()) wide_.resize(Places::kKept * Utf8ToUtf16::Room(kPiece));
  if (to_.utf16()) encoded_.resize(Utf16ToUtf8::Room(kOutputUnits));
}

uint64_t Converter::lost() const {
  return koriva_lost(stream_, nullptr, nullptr) + decoder_.replaced() + encoder_.replaced();
}

void Converter::Note(uint64_t at, uint32_t character) {
  // The smallest offset wins, whatever the order of the calls: after a loss at 40, one at 12
  // replaces it, but another at 40 does not.
  if (first_.known && first_.at <= at) return;
  first_.known = true;
  first_.at = at;
  first_.character = character;
  first_.placed = places_.Locate(at, &first_.place);
}

bool Converter::Emit(const void* units, size_t n) {
  if (n == 0) return true;
  if (!to_.utf16()) return sink_(context_, static_cast<const unsigned char*>(units), n);
  // False tells the encoder that more text may follow; Feed makes the closing call with true.
  const size_t k = encoder_.Encode(static_cast<const char16_t*>(units), n, false, encoded_.data());
  return sink_(context_, encoded_.data(), k);
}

int Converter::FeedUnits(const void* units, size_t n, bool last) {
  const size_t unit = static_cast<size_t>(from_.info->unit_bytes);
  // Feed has already counted this piece: with 70000 units fed and n = 4464, it starts at 65536.
  const uint64_t start = places_.fed() - n;
  size_t done = 0;
  for (;;) {
    size_t used = 0, made = 0;
    const int status = koriva_convert(stream_, static_cast<const unsigned char*>(units) + done * unit, n - done,
                                      last ? 1 : 0, out_.data(), kOutputUnits, &used, &made);
    done += used;
    // Output is handed on before the status is examined, so text converted ahead of a zero unit
    // still reaches the sink.
    if (!Emit(out_.data(), made)) return kExitFailure;
    if (!library_loss_seen_) {
      uint64_t at = 0;
      uint32_t character = 0;
      if (koriva_lost(stream_, &at, &character) > 0) {
        library_loss_seen_ = true;
        Note(at, character);
      }
    }
    if (status == KORIVA_OK) return kExitOk;
    // The output buffer filled up; go round again with the units not yet used.
    if (status == KORIVA_FULL) continue;
    if (status == KORIVA_EZERO) {
      zero_.known = true;
      zero_.at = start + done;
      zero_.placed = places_.Locate(zero_.at, &zero_.place);
      return kExitUsage;
    }
    return Complain(kExitFailure, status == KORIVA_ENOMEMORY ? "out of memory" : "the library failed to convert");
  }
}

int Converter::Feed(const unsigned char* data, size_t n, bool last) {
  const void* units = data;
  size_t count = n;
  if (from_.utf16()) {
    char16_t* slot = wide_.data() + static_cast<size_t>(wide_slot_) * Utf8ToUtf16::Room(kPiece);
    // Steps once per call, as next_ in Places does, so a slot is reused just when its old piece is
    // dropped.
    wide_slot_ = (wide_slot_ + 1) % Places::kKept;
    count = decoder_.Decode(data, n, last, slot);
    units = slot;
  }
  places_.Feed(units, count);
  if (!decoder_loss_seen_ && decoder_.replaced() > 0) {
    decoder_loss_seen_ = true;
    Note(decoder_.first_replaced_at(), 0xFFFD);
  }
  const int status = FeedUnits(units, count, last);
  if (status != kExitOk || !last || !to_.utf16()) return status;
  const size_t k = encoder_.Encode(nullptr, 0, true, encoded_.data());
  return k == 0 || sink_(context_, encoded_.data(), k) ? kExitOk : kExitFailure;
}

bool ConvertSmall(koriva_stream* stream, const std::string& text, FormatRef from, FormatRef to,
                  std::string& result) {
  auto append = [](void* context, const unsigned char* data, size_t n) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), n);
    return true;
  };
  Converter converter(stream, from, to, append, &result);
  converter.StartFile(0);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  int status = kExitOk;
  // The body runs at least once, so an empty text still gets its call with last set; 150000 bytes
  // go as 65536, 65536 and 18928.
  do {
    const size_t n = std::min(kPiece, left);
    left -= n;
    status = converter.Feed(p, n, left == 0);
    p += n;
  } while (status == kExitOk && left > 0);
  if (status == kExitUsage) Complain(status, "the text holds a zero byte, which no format can carry");
  return status == kExitOk;
}

}  // namespace koriva_cli
