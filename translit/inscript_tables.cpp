// INSCRIPT keys and their TvrCode codes.  Data only; Fill() (inscript.cpp)
// adds it when the library initialises.
//
// Each record is {typed keys, code}, added in both directions, longest key
// first; only the reading direction is used.  First match wins, so a key
// followed by the nukta key "]" ("k]", "=]", ">]") beats the key alone.
//
// Keys with no record: "d" (the virama, handled by the steps).  INSCRIPT
// text has no escape: "#" is a consonant key.
#include "translit/inscript.h"

namespace tvr {
namespace inscript {
namespace {

// The unshifted keys are those of the vowel signs: typed where no consonant
// comes before, they give the independent vowel.
constexpr BytePair kIndependentVowelRows[] = {
    {"D", "\x64"},   // അ a
    {"E", "\x65"},   // ആ aa
    {"e", "\x65"},   // ആ
    {"F", "\x66"},   // ഇ i
    {"f", "\x66"},   // ഇ
    {"R", "\x67"},   // ഈ ii
    {"r", "\x67"},   // ഈ
    {"G", "\x68"},   // ഉ u
    {"g", "\x68"},   // ഉ
    {"T", "\x69"},   // ഊ uu
    {"t", "\x69"},   // ഊ
    {"+", "\x6A"},   // ഋ vocalic r
    {"=", "\x6A"},   // ഋ
    {"+]", "\x6B"},  // ൠ vocalic rr
    {"=]", "\x6B"},  // ൠ
    {"!", "\x6F"},   // ê, no Malayalam letter
    {"@", "\x6F"},   // ê
    {"Z", "\x70"},   // എ e
    {"z", "\x70"},   // എ
    {"S", "\x71"},   // ഏ ee
    {"s", "\x71"},   // ഏ
    {"W", "\x72"},   // ഐ ai
    {"w", "\x72"},   // ഐ
    {"|", "\x73"},   // ô, no Malayalam letter
    {"\\", "\x73"},  // ô
    {"~", "\x74"},   // ഒ o
    {"`", "\x74"},   // ഒ
    {"A", "\x75"},   // ഓ oo
    {"a", "\x75"},   // ഓ
    {"Q", "\x76"},   // ഔ au
    {"q", "\x76"},   // ഔ
};

// "D" after a consonant keeps its inherent a.
constexpr BytePair kVowelSignRows[] = {
    {"D", "\x64"},   // a
    {"e", "\x65"},   // ാ aa
    {"f", "\x66"},   // ി i
    {"r", "\x67"},   // ീ ii
    {"g", "\x68"},   // ു u
    {"t", "\x69"},   // ൂ uu
    {"=", "\x6A"},   // ൃ vocalic r
    {"=]", "\x6B"},  // ൄ vocalic rr
    {"@", "\x6F"},   // ê
    {"z", "\x70"},   // െ e
    {"s", "\x71"},   // േ ee
    {"w", "\x72"},   // ൈ ai
    {"\\", "\x73"},  // ô
    {"`", "\x74"},   // ൊ o
    {"a", "\x75"},   // ോ oo
    {"q", "\x76"},   // ൗ au
};

constexpr BytePair kConsonantRows[] = {
    {"k", "\x7A"},       // ക ka
    {"K", "\x7B"},       // ഖ kha
    {"i", "\x7C"},       // ഗ ga
    {"I", "\x7D"},       // ഘ gha
    {"U", "\x7E"},       // ങ nga
    {";", "\x7F"},       // ച ca
    {":", "\x80"},       // ഛ cha
    {"p", "\x81"},       // ജ ja
    {"P", "\x82"},       // ഝ jha
    {"}", "\x83"},       // ഞ nya
    {"'", "\x84"},       // ട tta
    {"\"", "\x85"},      // ഠ ttha
    {"[", "\x86"},       // ഡ dda
    {"{", "\x87"},       // ഢ ddha
    {"C", "\x88"},       // ണ nna
    {"l", "\x89"},       // ത ta
    {"L", "\x8A"},       // ഥ tha
    {"o", "\x8B"},       // ദ da
    {"O", "\x8C"},       // ധ dha
    {"v", "\x8D"},       // ന na
    {"h", "\x90"},       // പ pa
    {"H", "\x91"},       // ഫ pha
    {"y", "\x92"},       // ബ ba
    {"Y", "\x93"},       // ഭ bha
    {"c", "\x94"},       // മ ma
    {"/", "\x95"},       // യ ya
    {"j", "\x96"},       // ര ra
    {"J", "\x97"},       // റ rra
    {"n", "\x99"},       // ല la
    {"N", "\x9A"},       // ള lla
    {"B", "\x9B"},       // ഴ llla
    {"b", "\x9D"},       // വ va
    {"M", "\x9E"},       // ശ sha
    {"<", "\x9F"},       // ഷ ssa
    {"m", "\xA0"},       // സ sa
    {"u", "\xA1"},       // ഹ ha
    {"#", "\x96"},       // ര ra, second letter of a cluster
    {"$", "\x96"},       // ര ra without its vowel, first letter of a cluster
    {"%", "\x81\x83"},   // ജ്ഞ jnya
    {"V", "\x8E"},       // ഩ nnna
    // With the nukta key.
    {"v]", "\x8E"},      // ഩ nnna
    {"j]", "\x97"},      // റ rra
    {"N]", "\x9B"},      // ഴ llla
    {"k]", "\x7A\xAA"},  // qa
    {"K]", "\x7B\xAA"},  // khha
    {"i]", "\x7C\xAA"},  // ghha
    {";]", "\x7F\xAA"},  // ca with nukta
    {"p]", "\x81\xAA"},  // za
    {"[]", "\x86\xAA"},  // dddha
    {"{]", "\x87\xAA"},  // rha
    {"H]", "\x91\xAA"},  // fa
    {"/]", "\x95\xAA"},  // yya
    {"?", "\x95\xAA"},   // yya, one key
};

constexpr BytePair kSymbolRows[] = {
    {"x", "\x58"},   // ം anusvara
    {"_", "\x59"},   // ഃ visarga
    {"X", "\x57"},   // candrabindu
    {"^", "\x5F"},   // separator
    {"&", "\x5E"},   // joiner (chillu, half-u)
    {"*", "\x43"},   // U+20A8 rupee sign
    {">]", "\x41"},  // ഽ avagraha
    {"X]", "\x42"},  // om sign
    {">", "\x3E"},   // vertical bar (the danda key)
    // Keys that keep their byte.
    {" ", "\x20"},  // space
    {".", "\x2E"},  // .
    {",", "\x2C"},  // ,
    {"-", "\x2D"},  // -
    {"(", "\x28"},  // (
    {")", "\x29"},  // )
};

}  // namespace

const TableView<BytePair> kIndependentVowels = kIndependentVowelRows;
const TableView<BytePair> kVowelSigns = kVowelSignRows;
const TableView<BytePair> kConsonants = kConsonantRows;
const TableView<BytePair> kSymbols = kSymbolRows;

}  // namespace inscript
}  // namespace tvr
