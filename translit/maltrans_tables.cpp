// MALTRANS spellings and their TvrCode codes.  Data only; the constructor
// that adds it is in maltrans.cpp.
//
// Each record is {spelling, code}.  Every pair is added in both directions,
// longest spelling first.  First match wins: reading MALTRANS, the longest
// spelling that begins the text; writing, the shortest spelling of a code,
// and of two spellings of equal length the one listed first.  So where a
// code has several spellings its output spelling comes first.  Do not
// change the order of "au"/"ou", "y"/"Y", "rx"/"tx", "zh"/"Lx", "v"/"w".
//
// No spelling of an earlier table begins a spelling of a later one, so the
// four tables read MALTRANS as one longest-match table.
#include "translit/maltrans.h"

namespace tvr {
namespace maltrans {
namespace {

constexpr BytePair kSpecialRows[] = {
    {"Rs", "\x43"},  // U+20A8 rupee sign
};

// A vowel code after a consonant is its vowel sign, elsewhere the letter.
constexpr BytePair kVowelRows[] = {
    {"a", "\x64"},   // അ a
    {"A", "\x65"},   // ആ aa
    {"aa", "\x65"},  // ആ
    {"i", "\x66"},   // ഇ i
    {"I", "\x67"},   // ഈ ii
    {"ee", "\x67"},  // ഈ
    {"u", "\x68"},   // ഉ u
    {"U", "\x69"},   // ഊ uu
    {"oo", "\x69"},  // ഊ
    {"Ru", "\x6A"},  // ഋ vocalic r
    {"RU", "\x6B"},  // ൠ vocalic rr
    {"e", "\x70"},   // എ e
    {"E", "\x71"},   // ഏ ee
    {"ai", "\x72"},  // ഐ ai
    {"o", "\x74"},   // ഒ o
    {"O", "\x75"},   // ഓ oo
    {"au", "\x76"},  // ഔ au
    {"ou", "\x76"},  // ഔ
};

// A consonant code not followed by a vowel code is a dead consonant.
constexpr BytePair kConsonantRows[] = {
    {"k", "\x7A"},   // ക ka
    {"K", "\x7B"},   // ഖ kha
    {"kh", "\x7B"},  // ഖ
    {"g", "\x7C"},   // ഗ ga
    {"G", "\x7D"},   // ഘ gha
    {"gh", "\x7D"},  // ഘ
    {"~g", "\x7E"},  // ങ nga
    {"c", "\x7F"},   // ച ca
    {"ch", "\x7F"},  // ച
    {"C", "\x80"},   // ഛ cha
    {"Ch", "\x80"},  // ഛ
    {"j", "\x81"},   // ജ ja
    {"J", "\x82"},   // ഝ jha
    {"jh", "\x82"},  // ഝ
    {"~j", "\x83"},  // ഞ nya
    {"T", "\x84"},   // ട tta
    {"Th", "\x85"},  // ഠ ttha
    {"D", "\x86"},   // ഡ dda
    {"Dh", "\x87"},  // ഢ ddha
    {"N", "\x88"},   // ണ nna
    {"t", "\x89"},   // ത ta
    {"th", "\x8A"},  // ഥ tha
    {"d", "\x8B"},   // ദ da
    {"dh", "\x8C"},  // ധ dha
    {"n", "\x8D"},   // ന na
    {"p", "\x90"},   // പ pa
    {"P", "\x91"},   // ഫ pha
    {"ph", "\x91"},  // ഫ
    {"b", "\x92"},   // ബ ba
    {"B", "\x93"},   // ഭ bha
    {"bh", "\x93"},  // ഭ
    {"m", "\x94"},   // മ ma
    {"y", "\x95"},   // യ ya
    {"Y", "\x95"},   // യ
    {"r", "\x96"},   // ര ra
    {"rx", "\x97"},  // റ rra
    {"tx", "\x97"},  // റ
    {"l", "\x99"},   // ല la
    {"L", "\x9A"},   // ള lla
    {"zh", "\x9B"},  // ഴ llla
    {"Lx", "\x9B"},  // ഴ
    {"v", "\x9D"},   // വ va
    {"w", "\x9D"},   // വ
    {"S", "\x9E"},   // ശ sha
    {"sh", "\x9E"},  // ശ
    {"Sh", "\x9F"},  // ഷ ssa
    {"s", "\xA0"},   // സ sa
    {"h", "\xA1"},   // ഹ ha
    {"~h", "\xA1"},  // ഹ
};

constexpr BytePair kSymbolRows[] = {
    // Signs of the syllable.
    {"M", "\x58"},   // ം anusvara
    {"H", "\x59"},   // ഃ visarga
    {"^", "\x5E"},   // joiner (chillu, half-u)
    {"^^", "\x5F"},  // separator
    {"&", "\x41"},   // ഽ avagraha
    // Marks that keep their byte.
    {" ", "\x20"},   // space
    {"!", "\x21"},   // !
    {"\"", "\x22"},  // "
    {"%", "\x25"},   // %
    {"(", "\x28"},   // (
    {")", "\x29"},   // )
    {"*", "\x2A"},   // *
    {"+", "\x2B"},   // +
    {",", "\x2C"},   // ,
    {"-", "\x2D"},   // -
    {".", "\x2E"},   // .
    {"/", "\x2F"},   // /
    // Marks whose own character is taken by an accent mark or a sign.
    {"~#", "\x23"},  // #
    {"~$", "\x24"},  // $
    {"~&", "\x26"},  // &
    {"~^", "\x3A"},  // ^ circumflex
    // Marks with codes of their own in the punctuation block.
    {":", "\x30"},   // :
    {";", "\x31"},   // ;
    {"<", "\x32"},   // <
    {"=", "\x33"},   // =
    {">", "\x34"},   // >
    {"?", "\x35"},   // ?
    {"[", "\x37"},   // [
    {"\\", "\x38"},  // backslash
    {"]", "\x39"},   // ]
    {"_", "\x3B"},   // _ underscore
    {"`", "\x3C"},   // U+2018 left single quotation mark
    {"{", "\x3D"},   // {
    {"|", "\x3E"},   // | vertical bar
    {"}", "\x3F"},   // }
    // Two spellings each.
    {"'", "\x27"},   // U+2019 right single quotation mark
    {"''", "\x27"},  // U+2019
    {"~", "\x40"},   // ~ tilde
    {"~~", "\x40"},  // ~
    // Accent marks.
    {"q", "\xAB"},  // combining low line
    {"#", "\xAC"},  // combining vertical line above
    {"$", "\xAD"},  // combining double vertical line above
    {"Q", "\xAE"},
    {"@", "\xAF"},
    {"W", "\xB0"},
    {"V", "\xB1"},
};

}  // namespace

const TableView<BytePair> kSpecial = kSpecialRows;
const TableView<BytePair> kVowels = kVowelRows;
const TableView<BytePair> kConsonants = kConsonantRows;
const TableView<BytePair> kSymbols = kSymbolRows;

}  // namespace maltrans
}  // namespace tvr
