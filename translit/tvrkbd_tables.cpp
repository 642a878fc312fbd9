// Malayalam keys of the phonetic keyboard and their TvrCode codes.  Data
// only; the constructor that adds it is in tvrkbd.cpp.
//
// Each record is {typed keys, code}, added in both directions, longest key
// first; only the reading direction is used.  First match wins, so a
// two-key sequence ("Rx", "rx", "Lx", "~~") beats its first key.
//
// Keys with no record: "f" (the virama, handled by the steps), "F" (the
// ra-prefix key, off for Malayalam), "x" alone.  "<" and ">" are consonants
// here, so TvrCode 0x32 and 0x34 cannot be typed.
#include "translit/tvrkbd.h"

namespace tvr {
namespace tvrkbd {
namespace {

constexpr BytePair kVowelRows[] = {
    {"a", "\x64"},   // അ a
    {"A", "\x65"},   // ആ aa
    {"i", "\x66"},   // ഇ i
    {"I", "\x67"},   // ഈ ii
    {"u", "\x68"},   // ഉ u
    {"U", "\x69"},   // ഊ uu
    {"R", "\x6A"},   // ഋ vocalic r
    {"Rx", "\x6B"},  // ൠ vocalic rr
    {"e", "\x70"},   // എ e
    {"E", "\x71"},   // ഏ ee
    {"Y", "\x72"},   // ഐ ai
    {"o", "\x74"},   // ഒ o
    {"O", "\x75"},   // ഓ oo
    {"V", "\x76"},   // ഔ au
};

constexpr BytePair kConsonantRows[] = {
    {"k", "\x7A"},   // ക ka
    {"K", "\x7B"},   // ഖ kha
    {"g", "\x7C"},   // ഗ ga
    {"G", "\x7D"},   // ഘ gha
    {"Z", "\x7E"},   // ങ nga
    {"c", "\x7F"},   // ച ca
    {"C", "\x80"},   // ഛ cha
    {"j", "\x81"},   // ജ ja
    {"J", "\x82"},   // ഝ jha
    {"z", "\x83"},   // ഞ nya
    {"q", "\x84"},   // ട tta
    {"Q", "\x85"},   // ഠ ttha
    {"w", "\x86"},   // ഡ dda
    {"W", "\x87"},   // ഢ ddha
    {"N", "\x88"},   // ണ nna
    {"t", "\x89"},   // ത ta
    {"T", "\x8A"},   // ഥ tha
    {"d", "\x8B"},   // ദ da
    {"D", "\x8C"},   // ധ dha
    {"n", "\x8D"},   // ന na
    {"p", "\x90"},   // പ pa
    {"P", "\x91"},   // ഫ pha
    {"b", "\x92"},   // ബ ba
    {"B", "\x93"},   // ഭ bha
    {"m", "\x94"},   // മ ma
    {"y", "\x95"},   // യ ya
    {"r", "\x96"},   // ര ra
    {"rx", "\x97"},  // റ rra
    {"l", "\x99"},   // ല la
    {"v", "\x9D"},   // വ va
    {"S", "\x9E"},   // ശ sha
    {"X", "\x9F"},   // ഷ ssa
    {"s", "\xA0"},   // സ sa
    {"h", "\xA1"},   // ഹ ha
    {"L", "\x9A"},   // ള lla
    {"Lx", "\x9B"},  // ഴ llla
    {"<", "\x97"},   // റ rra, one key
    {">", "\x9B"},   // ഴ llla, one key
};

constexpr BytePair kSymbolRows[] = {
    // Signs of the syllable.
    {"M", "\x58"},  // ം anusvara
    {"H", "\x59"},  // ഃ visarga
    {"^", "\x5F"},  // separator
    {"&", "\x5E"},  // joiner (chillu, half-u)
    {"@", "\x43"},  // U+20A8 rupee sign
    // Keys that keep their byte.
    {" ", "\x20"},   // space
    {"!", "\x21"},   // !
    {"\"", "\x22"},  // "
    {"#", "\x23"},   // # (when it opens no "#hhhh;" escape)
    {"$", "\x24"},   // $
    {"%", "\x25"},   // %
    {"'", "\x27"},   // U+2019 right single quotation mark
    {"(", "\x28"},   // (
    {")", "\x29"},   // )
    {"*", "\x2A"},   // *
    {"+", "\x2B"},   // +
    {",", "\x2C"},   // ,
    {"-", "\x2D"},   // -
    {".", "\x2E"},   // .
    {"/", "\x2F"},   // /
    // Marks with codes of their own in the punctuation block.
    {":", "\x30"},   // :
    {";", "\x31"},   // ;
    {"=", "\x33"},   // =
    {"?", "\x35"},   // ?
    {"[", "\x37"},   // [
    {"\\", "\x38"},  // backslash
    {"]", "\x39"},   // ]
    {"_", "\x3B"},   // _ underscore
    {"`", "\x3C"},   // U+2018 left single quotation mark
    {"{", "\x3D"},   // {
    {"|", "\x3E"},   // | vertical bar
    {"}", "\x3F"},   // }
    {"~", "\x40"},   // ~ tilde
    {"~~", "\x40"},  // ~
};

}  // namespace

const TableView<BytePair> kVowels = kVowelRows;
const TableView<BytePair> kConsonants = kConsonantRows;
const TableView<BytePair> kSymbols = kSymbolRows;

}  // namespace tvrkbd
}  // namespace tvr
