// The normaliser's table and its one-pass loop.
#include "core/normaliser.h"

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
}

int32_t TvrCodeNormaliser::Normalise(const char* input, int32_t length, char* output, int32_t capacity) const {
  return RunSteps(
      input, length, output, capacity, [this](const char* at, Piece<char>& piece) { return Step(at, piece); },
      [this](char b) { return Copies(static_cast<unsigned char>(b)); });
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
