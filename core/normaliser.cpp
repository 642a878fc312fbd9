// The normaliser's table and its one-pass loop.
#include "core/normaliser.h"

#include <cassert>
#include <cstring>

#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {
namespace {

// Key: one TvrCode code; value: its Malayalam replacement (nullptr deletes
// the code).  Added Sorted in this order; every key is one byte, so each
// code has exactly one pair and the order plays no part in lookups.
constexpr BytePair kFoldings[] = {
    {"\x57", "\x58"},              // candrabindu -> anusvara
    {"\x6C", "\x99\x6A"},          // vowel l̥ -> la + r̥
    {"\x6D", "\x99\x6B"},          // vowel l̥̄ -> la + r̥̄
    {"\x6E", "\x64"},              // ê, second form -> a
    {"\x6F", "\x70"},              // ê -> e
    {"\x73", "\x74"},              // ô -> o
    {"\x42", "\x75\x58"},          // om sign -> ō + anusvara
    {"\x8E", "\x8D"},              // ṉa -> na
    {"\xBE", "\x71"},              // ē, second form -> ē
    {"\xAA", nullptr},             // nukta: deleted
    {"\xC8", "\x4B\x4A"},          // number ten sign -> digits 1 0
    {"\xC9", "\x4B\x4A\x4A"},      // number hundred sign -> 1 0 0
    {"\xCA", "\x4B\x4A\x4A\x4A"},  // number thousand sign -> 1 0 0 0
    {"\xDC", "\x95"},              // ẏa -> ya
    {"\xDD", "\x96"},              // ra, second form -> ra
    {"\xD7", "\x58"},              // anusvara, second form -> anusvara
    {"\xD8", nullptr},             // sign without a written form: deleted
    {"\xE1", "\x9D"},              // wa -> va
};

}  // namespace

TvrCodeNormaliser::TvrCodeNormaliser() {
  AddPairs(kFoldings, InsertOrder::Sorted);
  // Every key is one byte, so a code the table lacks is copied whatever
  // follows it.
  for (int b = 1; b < 256; ++b) {
    char code[kMaxMapString + 1] = {};  // as long as any key
    code[0] = static_cast<char>(b);
    copies_[b] = b != kTvrEscape && FindForward(code) == nullptr;
  }
  // Two codes at once, in either order (so whatever the byte order of the
  // 16-bit load that indexes it).
  for (unsigned pair = 0; pair < 65536; ++pair) copiesTwo_[pair] = copies_[pair & 0xFF] && copies_[pair >> 8];
}

int32_t TvrCodeNormaliser::Normalise(const char* input, int32_t length, char* output, int32_t capacity) const {
  // RunSteps over Step, with the runs of codes it copies copied whole (as
  // far as they fit with the terminator), eight at a time where all eight
  // are copied; a step's piece is written only where it fits whole.
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr) return 0;
  const int32_t actual = TextLength(input);
  if (length < 0 || length > actual) length = actual;
  int32_t pos = 0, written = 0;
  Piece<char> piece;
  while (pos < length) {
    if (Copies(static_cast<unsigned char>(input[pos]))) {
      const int32_t room = capacity - written - 1;
      const int32_t limit = length - pos < room ? length - pos : room;
      if (limit <= 0) break;
      int32_t k = 0;
      while (limit - k >= 8 && CopiesEight(input + pos + k)) {
        std::memcpy(output + written + k, input + pos + k, 8);
        k += 8;
      }
      while (k < limit && Copies(static_cast<unsigned char>(input[pos + k]))) {
        output[written + k] = input[pos + k];
        ++k;
      }
      written += k;
      pos += k;
      continue;
    }
    piece.length = 0;
    const int32_t consumed = Step(input + pos, piece);
    if (written + piece.length + 1 > capacity) break;
    std::memcpy(output + written, piece.units, static_cast<size_t>(piece.length));
    written += piece.length;
    pos += consumed;
  }
  output[written] = 0;
  return pos;
}

void TvrCodeNormaliser::FoldSlow(Piece<char>& piece, int32_t from) const {
  char text[kMaxPiece + kEscapeLength + 1] = {};  // terminated, an escape's reach after it
  const int32_t n = piece.length - from;
  std::memcpy(text, piece.units + from, static_cast<size_t>(n));
  piece.length = from;
  Piece<char> step;
  for (int32_t at = 0; at < n;) {
    step.length = 0;
    at += Step(text + at, step);
    assert(piece.length + step.length <= kMaxPiece);
    piece.Append(step.units, step.length);
  }
}

int32_t TvrCodeNormaliser::Step(const char* at, Piece<char>& piece) const {
  const unsigned char b = static_cast<unsigned char>(*at);
  if (b == kTvrEscape) return CopyEscape(at, piece);
  if (b < 0x20) {
    piece.Push(*at);
    return 1;
  }
  if (const SConversionByte2Byte* r = FindForward(at))
    piece.Append(r->value, r->valueLength);
  else
    piece.Push(*at);
  return 1;
}

}  // namespace tvr
