// Table of CTvrCode_iso15919: TvrCode <-> ISO 15919 romanization in UTF-16.
//
// Each line is one pair {TvrCode bytes, romanization}, added Both ways in
// Sorted order, in the order of the lines.  Sorted order puts the longest
// key first, then the shortest value, then the earlier line, and the first
// match wins.  So:
//  - writing a code uses its shortest form: the precomposed letter (ā U+0101)
//    rather than the base letter and combining mark (a U+0304), which is only
//    read;
//  - where two codes share a form of the same length, the earlier line is
//    the one read: keep 0x6F before 0x6E, 0x71 before 0xBE, 0x96 before
//    0xDD, 0x5E before 0x2D and 0x4B before 0xC8..0xCA.
//  - a form shared with a two-byte code (ṉ for 0x8E and 0x8D 0xAA) reads as
//    the one-byte code whatever the order (shorter value first).
// A pair with an empty romanization consumes its code and writes nothing;
// nothing reads as it.
#include "translit/iso15919.h"

namespace tvr {
namespace iso15919 {
namespace {

// ŭ, the half-u (u + joiner), the Malayalam word-final "samvruthokaram".
constexpr WordPair kHalfURows[] = {
    {"\x68\x5E", u"\u016D"},   // ŭ U+016D
    {"\x68\x5E", u"u\u0306"},  // u + combining breve
};

constexpr WordPair kRomanizationRows[] = {
    // ---- Vowels ----
    {"\x64", u"a"},
    {"\x65", u"\u0101"},        // ā
    {"\x65", u"a\u0304"},       // a + macron
    {"\x66", u"i"},
    {"\x66", u":i"},            // i kept apart from a preceding a
    {"\x67", u"\u012B"},        // ī
    {"\x67", u"i\u0304"},
    {"\x68", u"u"},
    {"\x68", u":u"},            // u kept apart from a preceding a
    {"\x69", u"\u016B"},        // ū
    {"\x69", u"u\u0304"},
    {"\x6A", u"r\u0325"},       // r̥ (r + ring below)
    {"\x6B", u"r\u0304\u0325"}, // r̥̄
    {"\x6C", u"l\u0325"},       // l̥
    {"\x6D", u"l\u0304\u0325"}, // l̥̄
    {"\x6F", u"\u00EA"},        // ê
    {"\x6F", u"e\u0302"},
    {"\x6E", u"\u00EA"},        // ê, second form: written ê, read as 0x6F
    {"\x70", u"e"},
    {"\x71", u"\u0113"},        // ē
    {"\x71", u"e\u0304"},
    {"\xBE", u"\u0113"},        // ē, second form: written ē, read as 0x71
    {"\x72", u"ai"},
    {"\x73", u"\u00F4"},        // ô
    {"\x73", u"o\u0302"},
    {"\x74", u"o"},
    {"\x75", u"\u014D"},        // ō
    {"\x75", u"o\u0304"},
    {"\x76", u"au"},

    // ---- Signs of the syllable ----
    {"\x57", u"m\u0310"},       // m̐ candrabindu
    {"\x58", u"\u1E41"},        // ṁ anusvara
    {"\x58", u"m\u0307"},
    {"\x59", u"\u1E25"},        // ḥ visarga
    {"\x59", u"h\u0323"},
    {"\xD7", u"\u1E43"},        // ṃ anusvara, second form
    {"\xD7", u"m\u0323"},
    {"\x42", u"\u014Dm\u0310"}, // ōm̐ om sign
    {"\x41", u":'"},            // avagraha
    {"\x43", u"Rs"},            // rupee sign; input is lower-cased, so never read

    // ---- Consonants ----
    {"\x7A", u"k"},
    {"\x7B", u"kh"},
    {"\x7C", u"g"},
    {"\x7D", u"gh"},
    {"\x7E", u"\u1E45"},        // ṅ
    {"\x7E", u"n\u0307"},
    {"\x7F", u"c"},
    {"\x80", u"ch"},
    {"\x81", u"j"},
    {"\x82", u"jh"},
    {"\x83", u"\u00F1"},        // ñ
    {"\x83", u"n\u0303"},
    {"\x84", u"\u1E6D"},        // ṭ
    {"\x84", u"t\u0323"},
    {"\x85", u"\u1E6Dh"},       // ṭh
    {"\x85", u"t\u0323h"},
    {"\x86", u"\u1E0D"},        // ḍ
    {"\x86", u"d\u0323"},
    {"\x87", u"\u1E0Dh"},       // ḍh
    {"\x87", u"d\u0323h"},
    {"\x88", u"\u1E47"},        // ṇ
    {"\x88", u"n\u0323"},
    {"\x89", u"t"},
    {"\x8A", u"th"},
    {"\x8B", u"d"},
    {"\x8C", u"dh"},
    {"\x8D", u"n"},
    {"\x8E", u"\u1E49"},        // ṉ alveolar na
    {"\x8E", u"n\u0331"},
    {"\x90", u"p"},
    {"\x91", u"ph"},
    {"\x92", u"b"},
    {"\x93", u"bh"},
    {"\x94", u"m"},
    {"\x95", u"y"},
    {"\x96", u"r"},
    {"\xDD", u"r"},             // ra, second form: written r, read as 0x96
    {"\x97", u"\u1E5F"},        // ṟ alveolar ra
    {"\x97", u"r\u0331"},
    {"\x99", u"l"},
    {"\x9A", u"\u1E37"},        // ḷ
    {"\x9A", u"l\u0323"},
    {"\x9B", u"\u1E3B"},        // ḻ
    {"\x9B", u"l\u0331"},
    {"\x9D", u"v"},
    {"\x9E", u"\u015B"},        // ś
    {"\x9E", u"s\u0301"},
    {"\x9F", u"\u1E63"},        // ṣ
    {"\x9F", u"s\u0323"},
    {"\xA0", u"s"},
    {"\xA1", u"h"},
    {"\xA1", u":h"},            // h kept apart from a preceding k, g, c, ...
    {"\xDC", u"\u1E8F"},        // ẏ
    {"\xDC", u"y\u0307"},
    {"\xE1", u"w"},

    // ---- Consonants with nukta (two-byte codes) ----
    {"\x7A\xAA", u"q"},
    {"\x7B\xAA", u"k\u0332h\u0332"},  // k̲h̲
    {"\x7C\xAA", u"\u0121"},    // ġ
    {"\x7C\xAA", u"g\u0307"},
    {"\x7F\xAA", u"\u0109"},    // ĉ
    {"\x7F\xAA", u"c\u0302"},
    {"\x81\xAA", u"z"},
    {"\x86\xAA", u"\u1E5B"},    // ṛ
    {"\x86\xAA", u"r\u0323"},
    {"\x87\xAA", u"\u1E5Bh"},   // ṛh
    {"\x87\xAA", u"r\u0323h"},
    {"\x8D\xAA", u"\u1E49"},    // ṉ: read as 0x8E
    {"\x8D\xAA", u"n\u0331"},
    {"\x91\xAA", u"f"},
    {"\x95\xAA", u"\u1E8F"},    // ẏ: read as 0xDC
    {"\x95\xAA", u"y\u0307"},

    // ---- Marks on their own ----
    {"\xAA", u"\u0323"},        // nukta: dot below
    {"\xAB", u"\u0332"},        // accent: low line
    {"\xAC", u"\u030D"},        // accent: vertical line above
    {"\xAD", u"\u030E"},        // accent: double vertical line above
    {"\xAE", nullptr},          // accents without a romanization: dropped
    {"\xAF", nullptr},
    {"\xB0", nullptr},
    {"\xB1", nullptr},
    {"\xD8", nullptr},

    // ---- Punctuation and joiners ----
    {"\x20", u" "},
    {"\x21", u"!"},
    {"\x22", u"\""},
    {"\x23", u"#"},
    {"\x24", u"$"},
    {"\x25", u"%"},
    {"\x26", u"&"},
    {"\x28", u"("},
    {"\x29", u")"},
    {"\x2A", u"*"},
    {"\x2B", u"+"},
    {"\x2C", u","},
    {"\x2E", u"."},
    {"\x2F", u"/"},
    {"\x27", u"\u2019"},        // ’
    {"\x27\x27", u"\u201D"},    // ”
    {"\x3C", u"\u2018"},        // ‘
    {"\x3C\x3C", u"\u201C"},    // “
    {"\x5E", u"-"},             // joiner (chillu mark): "-" reads as the joiner
    {"\x2D", u"-"},             // hyphen: written "-", read as 0x5E
    {"\x5F", u"\u2013"},        // separator: en dash
    {"\x30", u":"},
    {"\x31", u";"},
    {"\x32", u"<"},
    {"\x33", u"="},
    {"\x34", u">"},
    {"\x35", u"?"},
    {"\x36", u"@"},
    {"\x37", u"["},
    {"\x38", u"\\"},
    {"\x39", u"]"},
    {"\x3A", u"^"},
    {"\x3B", u"_"},
    {"\x3D", u"{"},
    {"\x3E", u"|"},
    {"\x3F", u"}"},
    {"\x40", u"~"},
};

// The digits (core/digit_rows.h) come between the table above and this
// one: reading "1" finds the digit first.
const WordPair kNumberSignRows[] = {
    {"\xC8", u"1"},             // ten sign: written 1, read as the digit
    {"\xC9", u"1"},             // hundred sign
    {"\xCA", u"1"},             // thousand sign
};

}  // namespace

const TableView<WordPair> kHalfU = kHalfURows;
const TableView<WordPair> kRomanization = kRomanizationRows;
const TableView<WordPair> kNumberSigns = kNumberSignRows;

}  // namespace iso15919
}  // namespace tvr
