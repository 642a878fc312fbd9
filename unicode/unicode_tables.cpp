// Tables of the Malayalam Unicode converter: TvrCode on the 8-bit side,
// Unicode on the UTF-16 side.  Data only; the steps are in unicode.cpp.
//
// Every pair is added Both and Sorted, in the order listed: a lookup takes
// the first match, which in a sorted array is the longest key, then the
// shortest value, then the one added first.  So where a code has several
// Unicode spellings the first listed is the one written, and all are read.
#include "unicode/unicode.h"

namespace tvr {
namespace unicode {
namespace {

// Atomic chillu letters, read as consonant + joiner.  Reverse only: TvrCode
// chillus are written as consonant, virama and zero width joiner, or, when
// the atomic spelling is asked for, as these letters (the dot reph aside).
constexpr WordPair kSpecialRows[] = {
    {"\x88\x5E", u"\x0D7A", MapDirection::ReverseOnly},  // chillu nn
    {"\x8D\x5E", u"\x0D7B", MapDirection::ReverseOnly},  // chillu n
    {"\x96\x5E", u"\x0D7C", MapDirection::ReverseOnly},  // chillu rr
    {"\x99\x5E", u"\x0D7D", MapDirection::ReverseOnly},  // chillu l
    {"\x9A\x5E", u"\x0D7E", MapDirection::ReverseOnly},  // chillu ll
    // Letters that Unicode added later, read rather than escaped.  The dot
    // reph is the old spelling of the chillu of ra before a consonant; the
    // chillu of ka, and those of ma, ya and llla (archaic, U+0D54..U+0D56).
    {"\x96\x5E", u"\x0D4E", MapDirection::ReverseOnly},  // dot reph
    {"\x7A\x5E", u"\x0D7F", MapDirection::ReverseOnly},  // chillu k
    {"\x94\x5E", u"\x0D54", MapDirection::ReverseOnly},  // chillu m
    {"\x95\x5E", u"\x0D55", MapDirection::ReverseOnly},  // chillu y
    {"\x9B\x5E", u"\x0D56", MapDirection::ReverseOnly},  // chillu lll
};

// Independent vowel letters.  A second value of a code is an older
// two-part spelling: read, never written.
constexpr WordPair kIndependentVowelRows[] = {
    {"\x64", u"\x0D05"},  // letter a
    {"\x65", u"\x0D06"},  // letter aa
    {"\x66", u"\x0D07"},  // letter i
    {"\x67", u"\x0D08"},  // letter ii
    {"\x67", u"\x0D07\x0D57"},  // letter i + au length mark
    {"\x68", u"\x0D09"},  // letter u
    {"\x69", u"\x0D0A"},  // letter uu
    {"\x69", u"\x0D09\x0D57"},  // letter u + au length mark
    {"\x6A", u"\x0D0B"},  // letter vocalic r
    {"\x6B", u"\x0D60"},  // letter vocalic rr
    {"\x70", u"\x0D0E"},  // letter e
    {"\x71", u"\x0D0F"},  // letter ee
    {"\x72", u"\x0D10"},  // letter ai
    {"\x72", u"\x0D46\x0D0E"},  // vowel sign e + letter e
    {"\x74", u"\x0D12"},  // letter o
    {"\x75", u"\x0D13"},  // letter oo
    {"\x75", u"\x0D12\x0D3E"},  // letter o + vowel sign aa
    {"\x76", u"\x0D14"},  // letter au
    {"\x76", u"\x0D12\x0D57"},  // letter o + au length mark
};

// Dependent vowel signs (the inherent vowel 0x64 has none).  The au sign
// is written as the au length mark U+0D57; U+0D4C and the two-part forms
// are read.
constexpr WordPair kVowelSignRows[] = {
    {"\x65", u"\x0D3E"},  // vowel sign aa
    {"\x66", u"\x0D3F"},  // vowel sign i
    {"\x67", u"\x0D40"},  // vowel sign ii
    {"\x68", u"\x0D41"},  // vowel sign u
    {"\x69", u"\x0D42"},  // vowel sign uu
    {"\x6A", u"\x0D43"},  // vowel sign vocalic r
    {"\x6B", u"\x0D44"},  // vowel sign vocalic rr
    {"\x70", u"\x0D46"},  // vowel sign e
    {"\x71", u"\x0D47"},  // vowel sign ee
    {"\x72", u"\x0D48"},  // vowel sign ai
    {"\x72", u"\x0D46\x0D46"},  // vowel sign e + vowel sign e
    {"\x74", u"\x0D4A"},  // vowel sign o
    {"\x74", u"\x0D46\x0D3E"},  // vowel sign e + vowel sign aa
    {"\x75", u"\x0D4B"},  // vowel sign oo
    {"\x75", u"\x0D47\x0D3E"},  // vowel sign ee + vowel sign aa
    {"\x76", u"\x0D57"},  // au length mark
    {"\x76", u"\x0D4C"},  // vowel sign au
    {"\x76", u"\x0D46\x0D57"},  // vowel sign e + au length mark
};

// Consonant letters ka .. ha.
constexpr WordPair kConsonantRows[] = {
    {"\x7A", u"\x0D15"},  // ka
    {"\x7B", u"\x0D16"},  // kha
    {"\x7C", u"\x0D17"},  // ga
    {"\x7D", u"\x0D18"},  // gha
    {"\x7E", u"\x0D19"},  // nga
    {"\x7F", u"\x0D1A"},  // ca
    {"\x80", u"\x0D1B"},  // cha
    {"\x81", u"\x0D1C"},  // ja
    {"\x82", u"\x0D1D"},  // jha
    {"\x83", u"\x0D1E"},  // nya
    {"\x84", u"\x0D1F"},  // tta
    {"\x85", u"\x0D20"},  // ttha
    {"\x86", u"\x0D21"},  // dda
    {"\x87", u"\x0D22"},  // ddha
    {"\x88", u"\x0D23"},  // nna
    {"\x89", u"\x0D24"},  // ta
    {"\x8A", u"\x0D25"},  // tha
    {"\x8B", u"\x0D26"},  // da
    {"\x8C", u"\x0D27"},  // dha
    {"\x8D", u"\x0D28"},  // na
    {"\x90", u"\x0D2A"},  // pa
    {"\x91", u"\x0D2B"},  // pha
    {"\x92", u"\x0D2C"},  // ba
    {"\x93", u"\x0D2D"},  // bha
    {"\x94", u"\x0D2E"},  // ma
    {"\x95", u"\x0D2F"},  // ya
    {"\x96", u"\x0D30"},  // ra
    {"\x97", u"\x0D31"},  // rra
    {"\x99", u"\x0D32"},  // la
    {"\x9A", u"\x0D33"},  // lla
    {"\x9B", u"\x0D34"},  // llla
    {"\x9D", u"\x0D35"},  // va
    {"\x9E", u"\x0D36"},  // sha
    {"\x9F", u"\x0D37"},  // ssa
    {"\xA0", u"\x0D38"},  // sa
    {"\xA1", u"\x0D39"},  // ha
};

// Signs, joiners, punctuation and the Malayalam digits.
constexpr WordPair kSymbolRows[] = {
    {"\x58", u"\x0D02"},  // malayalam sign anusvara
    {"\x59", u"\x0D03"},  // malayalam sign visarga
    {"\x5F", u"\x200C"},  // zero width non-joiner
    {"\x5E", u"\x200D"},  // zero width joiner
    {"\x20", u"\x0020"},  // space
    {"\x21", u"\x0021"},  // exclamation mark
    {"\x22", u"\x0022"},  // quotation mark
    {"\x23", u"\x0023"},  // number sign
    {"\x24", u"\x0024"},  // dollar sign
    {"\x25", u"\x0025"},  // percent sign
    {"\x26", u"\x0026"},  // ampersand
    // Quotation marks: 0x3C and 0x27 write the curly single quotes; the ASCII
    // grave accent and apostrophe read as the same codes.
    {"\x3C", u"\x2018"},  // left single quotation mark
    {"\x3C\x3C", u"\x201C"},  // left double quotation mark
    {"\x27", u"\x2019"},  // right single quotation mark
    {"\x27\x27", u"\x201D"},  // right double quotation mark
    {"\x3C", u"\x0060"},  // grave accent
    {"\x27", u"\x0027"},  // apostrophe
    {"\x28", u"\x0028"},  // left parenthesis
    {"\x29", u"\x0029"},  // right parenthesis
    {"\x2A", u"\x002A"},  // asterisk
    {"\x2B", u"\x002B"},  // plus sign
    {"\x2C", u"\x002C"},  // comma
    {"\x2D", u"\x002D"},  // hyphen-minus
    {"\x2E", u"\x002E"},  // full stop
    {"\x2F", u"\x002F"},  // solidus
    {"\x30", u"\x003A"},  // colon
    {"\x31", u"\x003B"},  // semicolon
    {"\x32", u"\x003C"},  // less-than sign
    {"\x33", u"\x003D"},  // equals sign
    {"\x34", u"\x003E"},  // greater-than sign
    {"\x35", u"\x003F"},  // question mark
    {"\x36", u"\x0040"},  // commercial at
    {"\x43", u"\x20A8"},  // rupee sign
    {"\x37", u"\x005B"},  // left square bracket
    {"\x38", u"\x005C"},  // reverse solidus
    {"\x39", u"\x005D"},  // right square bracket
    {"\x3A", u"\x005E"},  // circumflex accent
    {"\x3B", u"\x005F"},  // low line
    {"\x3D", u"\x007B"},  // left curly bracket
    {"\x3E", u"\x007C"},  // vertical line
    {"\x3F", u"\x007D"},  // right curly bracket
    {"\x40", u"\x007E"},  // tilde
    {"\x41", u"\x0D3D"},  // sign avagraha
    {"\x4A", u"\x0D66"},  // digit zero
    {"\x4B", u"\x0D67"},  // digit one
    {"\x4C", u"\x0D68"},  // digit two
    {"\x4D", u"\x0D69"},  // digit three
    {"\x4E", u"\x0D6A"},  // digit four
    {"\x4F", u"\x0D6B"},  // digit five
    {"\x50", u"\x0D6C"},  // digit six
    {"\x51", u"\x0D6D"},  // digit seven
    {"\x52", u"\x0D6E"},  // digit eight
    {"\x53", u"\x0D6F"},  // digit nine
};

}  // namespace

const TableView<WordPair> kSpecial = kSpecialRows;
const TableView<WordPair> kIndependentVowels = kIndependentVowelRows;
const TableView<WordPair> kVowelSigns = kVowelSignRows;
const TableView<WordPair> kConsonants = kConsonantRows;
const TableView<WordPair> kSymbols = kSymbolRows;

}  // namespace unicode
}  // namespace tvr
