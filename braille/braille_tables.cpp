// Cell tables of the Braille writer: TvrCode keys and the Braille ASCII cells
// they give, one pair a line, each with the letter or sign and the dots of
// its cells.  Letters follow Bharati Braille; digits are written in the upper
// cells after a number sign, or in the lower cells with Nemeth.
//
// Every pair goes into its map Sorted, forward only: first match wins, and in
// a sorted map the first match is the longest key (kṣa before ka, three full
// stops before one).  Keys are unique within each table, so the order of
// the lines below changes the arrays' order but no lookup result.
#include "braille/braille.h"

namespace tvr {
namespace braille {
namespace {

// Vowels: the independent letter and the vowel sign share their cells; the
// letters that Malayalam does not write (ê, ô, the l̥ vowels) share the cells
// of their nearest kin.
constexpr BytePair kVowelCellRows[] = {
    {"\x64", "\x41"},                   // a അ: dots 1
    {"\x65", "\x3E"},                   // ā ആ: dots 345
    {"\x66", "\x49"},                   // i ഇ: dots 24
    {"\x67", "\x39"},                   // ī ഈ: dots 35
    {"\x68", "\x55"},                   // u ഉ: dots 136
    {"\x69", "\x5C"},                   // ū ഊ: dots 1256
    {"\x6A", "\x22\x52"},               // r̥ ഋ: dots 5 1235
    {"\x6B", "\x22\x52"},               // r̥̄ ൠ: dots 5 1235
    {"\x6C", "\x4C\x22\x52"},           // l̥: dots 123 5 1235
    {"\x6D", "\x4C\x22\x52"},           // l̥̄: dots 123 5 1235
    {"\x6F", "\x35"},                   // ê: dots 26
    {"\x70", "\x35"},                   // e എ: dots 26
    {"\x71", "\x45"},                   // ē ഏ: dots 15
    {"\x72", "\x2F"},                   // ai ഐ: dots 34
    {"\x73", "\x58"},                   // ô: dots 1346
    {"\x74", "\x58"},                   // o ഒ: dots 1346
    {"\x75", "\x4F"},                   // ō ഓ: dots 135
    {"\x76", "\x5B"},                   // au ഔ: dots 246
};

// Consonants.  A dead consonant gets the halant cell in front by rule.
constexpr BytePair kConsonantCellRows[] = {
    {"\x7A", "\x4B"},                   // ka ക: dots 13
    {"\x7B", "\x2E"},                   // kha ഖ: dots 46
    {"\x7C", "\x47"},                   // ga ഗ: dots 1245
    {"\x7D", "\x3C"},                   // gha ഘ: dots 126
    {"\x7E", "\x2B"},                   // ṅa ങ: dots 346
    {"\x7F", "\x43"},                   // ca ച: dots 14
    {"\x80", "\x2A"},                   // cha ഛ: dots 16
    {"\x81", "\x4A"},                   // ja ജ: dots 245
    {"\x82", "\x30"},                   // jha ഝ: dots 356
    {"\x83", "\x33"},                   // ña ഞ: dots 25
    {"\x84", "\x29"},                   // ṭa ട: dots 23456
    {"\x85", "\x57"},                   // ṭha ഠ: dots 2456
    {"\x86", "\x24"},                   // ḍa ഡ: dots 1246
    {"\x87", "\x3D"},                   // ḍha ഢ: dots 123456
    {"\x88", "\x23"},                   // ṇa ണ: dots 3456
    {"\x89", "\x54"},                   // ta ത: dots 2345
    {"\x8A", "\x3F"},                   // tha ഥ: dots 1456
    {"\x8B", "\x44"},                   // da ദ: dots 145
    {"\x8C", "\x21"},                   // dha ധ: dots 2346
    {"\x8D", "\x4E"},                   // na ന: dots 1345
    {"\x8E", "\x3B"},                   // ṉa: dots 56
    {"\x90", "\x50"},                   // pa പ: dots 1234
    {"\x91", "\x36"},                   // pha ഫ: dots 235
    {"\x92", "\x42"},                   // ba ബ: dots 12
    {"\x93", "\x5E"},                   // bha ഭ: dots 45
    {"\x94", "\x4D"},                   // ma മ: dots 134
    {"\x95", "\x59"},                   // ya യ: dots 13456
    {"\x96", "\x52"},                   // ra ര: dots 1235
    {"\xDD", "\x52"},                   // ra, second form ര: dots 1235
    {"\x97", "\x5D"},                   // ṟa റ: dots 12456
    {"\x99", "\x4C"},                   // la ല: dots 123
    {"\x9A", "\x5F"},                   // ḷa ള: dots 456
    {"\x9B", "\x28"},                   // ḻa ഴ: dots 12356
    {"\x9D", "\x56"},                   // va വ: dots 1236
    {"\x9E", "\x25"},                   // śa ശ: dots 146
    {"\x9F", "\x26"},                   // ṣa ഷ: dots 12346
    {"\xA0", "\x53"},                   // sa സ: dots 234
    {"\xA1", "\x48"},                   // ha ഹ: dots 125
    // Clusters with a cell of their own, looked up whole.
    {"\x7A\x9F", "\x51"},               // ka+ṣa ക്ഷ: dots 12345
    {"\x81\x83", "\x3A"},               // ja+ña ജ്ഞ: dots 156
    // Letters with nukta, for borrowed sounds (qa, za, fa and their kin).
    // Ca with nukta takes dot 5 and then the cell of ca (dots 14), the way ka,
    // ga and ḍha with nukta put dot 5 before the cell of a related letter.
    {"\x7A\xAA", "\x22\x4B"},           // ka with nukta: dots 5 13
    {"\x7B\xAA", "\x58"},               // kha with nukta: dots 1346
    {"\x7C\xAA", "\x22\x3C"},           // ga with nukta: dots 5 126
    {"\x7F\xAA", "\x22\x43"},           // ca with nukta: dots 5 14
    {"\x81\xAA", "\x5A"},               // ja with nukta: dots 1356
    {"\x86\xAA", "\x5D"},               // ḍa with nukta: dots 12456
    {"\x87\xAA", "\x22\x5D"},           // ḍha with nukta: dots 5 12456
    {"\x91\xAA", "\x46"},               // pha with nukta: dots 124
    {"\x95\xAA", "\x35"},               // ya with nukta: dots 26
};

// Digits, signs and punctuation in literary Braille.  The number sign before
// a number is added by rule, not by these cells.
constexpr BytePair kSymbolCellRows[] = {
    // Digits one to nine and zero: the cells of the letters a to j.
    {"\x4B", "\x41"},                   // digit one: dots 1
    {"\x4C", "\x42"},                   // digit two: dots 12
    {"\x4D", "\x43"},                   // digit three: dots 14
    {"\x4E", "\x44"},                   // digit four: dots 145
    {"\x4F", "\x45"},                   // digit five: dots 15
    {"\x50", "\x46"},                   // digit six: dots 124
    {"\x51", "\x47"},                   // digit seven: dots 1245
    {"\x52", "\x48"},                   // digit eight: dots 125
    {"\x53", "\x49"},                   // digit nine: dots 24
    {"\x4A", "\x4A"},                   // digit zero: dots 245
    // Punctuation and signs.
    {"\x20", "\x20"},                   // space: blank cell
    {"\x2C", "\x31"},                   // comma: dots 2
    {"\x31", "\x32"},                   // semicolon: dots 23
    {"\x30", "\x33"},                   // colon: dots 25
    {"\x2E", "\x34"},                   // full stop: dots 256
    {"\x21", "\x36"},                   // exclamation mark: dots 235
    {"\x35", "\x38"},                   // question mark: dots 236
    {"\x28", "\x37"},                   // left parenthesis: dots 2356
    {"\x29", "\x37"},                   // right parenthesis: dots 2356
    {"\x37", "\x2C\x37"},               // left square bracket: dots 6 2356
    {"\x39", "\x37\x27"},               // right square bracket: dots 2356 3
    {"\x22", "\x38"},                   // quotation mark: dots 236
    {"\x38", "\x5F\x2A"},               // reverse solidus: dots 456 16
    {"\x2B", "\x2B"},                   // plus sign: dots 346
    {"\x2D", "\x2D"},                   // hyphen-minus: dots 36
    {"\x2A", "\x40\x2A"},               // asterisk: dots 4 16
    {"\x2F", "\x5F\x2F"},               // solidus: dots 456 34
    {"\x32", "\x3B\x38"},               // less-than sign: dots 56 236
    {"\x33", "\x2E\x4B"},               // equals sign: dots 46 13
    {"\x34", "\x30\x32"},               // greater-than sign: dots 356 23
    {"\x3D", "\x3B\x37"},               // left curly bracket: dots 56 2356
    {"\x3F", "\x37\x32"},               // right curly bracket: dots 2356 23
    {"\x25", "\x33\x50"},               // percent sign: dots 25 1234
    {"\x23", "\x40\x23"},               // number sign: dots 4 3456
    {"\x24", "\x40\x34"},               // dollar sign: dots 4 256
    {"\x26", "\x40\x26"},               // ampersand: dots 4 12346
    {"\x3B", "\x2E"},                   // low line: dots 46
    {"\x2E\x2E\x2E", "\x27\x27\x27"},   // three full stops: dots 3 3 3
    {"\x36", "\x40\x41"},               // commercial at: dots 4 1
    {"\x3E", "\x34"},                   // vertical line: dots 256
    {"\x3C", "\x2C\x38"},               // left single quotation mark: dots 6 236
    {"\x3C\x3C", "\x38"},               // left double quotation mark: dots 236
    {"\x27", "\x30\x27"},               // apostrophe, right single quotation mark: dots 356 3
    {"\x27\x27", "\x30"},               // right double quotation mark: dots 356
    {"\x3A", nullptr},                  // circumflex accent: no cell
    {"\x40", nullptr},                  // tilde: no cell
    {"\x43", "\x2C\x52\x53"},           // rupee sign: dots 6 1235 234
    {"\x41", "\x31"},                   // avagraha: dots 2
    {"\x42", "\x4F\x40\x4D"},           // om sign: dots 135 4 134
    {"\x57", "\x27"},                   // candrabindu: dots 3
    {"\x58", "\x3B"},                   // anusvara: dots 56
    {"\x59", "\x2C"},                   // visarga: dots 6
    {"\x5E", nullptr},                  // joiner: no cell
    {"\x5F", nullptr},                  // separator: no cell
    {"\xDC", "\x40\x35"},               // ẏa: dots 4 26
    {"\xC8", "\x23\x41\x4A"},           // number ten sign: dots 3456 1 245
    {"\xC9", "\x23\x41\x4A\x4A"},       // number hundred sign: dots 3456 1 245 245
    {"\xCA", "\x23\x41\x4A\x4A\x4A"},   // number thousand sign: dots 3456 1 245 245 245
};

// Nemeth code: digits in the lower cells and the mathematical signs.  Codes
// not listed here take their literary cells.
constexpr BytePair kNemethCellRows[] = {
    // Digits one to nine and zero.
    {"\x4B", "\x31"},                   // digit one: dots 2
    {"\x4C", "\x32"},                   // digit two: dots 23
    {"\x4D", "\x33"},                   // digit three: dots 25
    {"\x4E", "\x34"},                   // digit four: dots 256
    {"\x4F", "\x35"},                   // digit five: dots 26
    {"\x50", "\x36"},                   // digit six: dots 235
    {"\x51", "\x37"},                   // digit seven: dots 2356
    {"\x52", "\x38"},                   // digit eight: dots 236
    {"\x53", "\x39"},                   // digit nine: dots 35
    {"\x4A", "\x30"},                   // digit zero: dots 356
    // Signs.
    {"\x2C", "\x2C"},                   // comma: dots 6
    {"\x2F", "\x2F"},                   // solidus: dots 34
    {"\x25", "\x40\x30"},               // percent sign: dots 4 356
    {"\x3E", "\x5C"},                   // vertical line: dots 1256
    {"\x28", "\x28"},                   // left parenthesis: dots 12356
    {"\x29", "\x29"},                   // right parenthesis: dots 23456
    {"\x37", "\x40\x28"},               // left square bracket: dots 4 12356
    {"\x39", "\x40\x29"},               // right square bracket: dots 4 23456
    {"\x3D", "\x2E\x28"},               // left curly bracket: dots 46 12356
    {"\x3F", "\x2E\x29"},               // right curly bracket: dots 46 23456
    {"\x34", "\x2E\x31"},               // greater-than sign: dots 46 2
    {"\x32", "\x22\x4B"},               // less-than sign: dots 5 13
    {"\x30", "\x22\x31"},               // colon: dots 5 2
    {"\x30\x30", "\x3B\x32"},           // two colons: dots 56 23
    {"\x23", "\x2E\x23"},               // number sign: dots 46 3456
    {"\x24", "\x40\x53"},               // dollar sign: dots 4 234
    {"\x27", "\x27"},                   // apostrophe, right single quotation mark: dots 3
    {"\x27\x27", "\x27\x27"},           // right double quotation mark: dots 3 3
    {"\x3A", "\x5F\x3C"},               // circumflex accent: dots 456 126
    {"\x40", "\x40\x3A"},               // tilde: dots 4 156
};

// Inside a number the full stop (decimal point) and the solidus (fraction
// line) take cells that do not end the number.
constexpr BytePair kNumberPunctuationCellRows[] = {
    {"\x2E", "\x2E"},                   // full stop: dots 46
    {"\x2F", "\x2F"},                   // solidus: dots 34
};

}  // namespace

const TableView<BytePair> kVowelCells = kVowelCellRows;
const TableView<BytePair> kConsonantCells = kConsonantCellRows;
const TableView<BytePair> kSymbolCells = kSymbolCellRows;
const TableView<BytePair> kNemethCells = kNemethCellRows;
const TableView<BytePair> kNumberPunctuationCells = kNumberPunctuationCellRows;

const char kHalantCell = '\x40';            // dot 4
const char kNumberSignCell = '\x23';        // dots 3456
const char kSubscriptIndicator = '\x3B';    // dots 56
const char kSuperscriptIndicator = '\x5E';  // dots 45
const char kOpeningQuoteCell = '\x38';      // dots 236
const char kClosingQuoteCell = '\x30';      // dots 356
// Latin letters are written as English Braille writes them: the letter's
// own cell (Braille ASCII 'A' for a), the capital sign dot 6 before a
// capital, and the letter sign dots 56 before a..j where they would
// otherwise read as the digits of the number before them.
const char kCapitalSignCell = 0x2C;  // dot 6
const char kLetterSignCell = 0x3B;   // dots 56

}  // namespace braille
}  // namespace tvr
