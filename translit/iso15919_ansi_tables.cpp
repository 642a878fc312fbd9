// Table of CTvrCode_iso15919Ansi: TvrCode <-> the 8-bit ISO 15919 font
// encoding.  Each line is one pair {TvrCode bytes, font bytes}, the comment
// its romanization.  Pairs are added in Sorted order, in the order of the
// lines; the first match wins (longest key, then shortest value, then the
// earlier line).  Where two codes share bytes of the same length the earlier
// line is read: keep 0x96 before 0xDD.  C1 reads as 0xDC rather than 0x95
// 0xAA whatever the order (shorter value first).
//
// Not every code has a pair: 0x6E, 0xBE, the nukta 0xAA on its own and
// 0x8D 0xAA are dropped on writing (0x8D 0xAA comes out as the n alone), and
// the quotation-mark pairs 0x27 0x27 and 0x3C 0x3C are written byte by byte.
#include "translit/iso15919_ansi.h"

namespace tvr {
namespace iso15919_ansi {
namespace {

constexpr BytePair kHalfURows[] = {
    {"\x68\x5E", "\xCE"},  // ŭ
};

constexpr BytePair kRomanizationRows[] = {
    // ---- Vowels ----
    {"\x64", "\x61"},      // a
    {"\x65", "\xA1"},      // ā
    {"\x66", "\x69"},      // i
    {"\x66", "\x3A\x69"},  // :i, i kept apart from a preceding a
    {"\x67", "\xA7"},      // ī
    {"\x68", "\x75"},      // u
    {"\x68", "\x3A\x75"},  // :u
    {"\x69", "\xC0"},      // ū
    {"\x6A", "\xBB"},      // r̥
    {"\x6B", "\xBC"},      // r̥̄
    {"\x6C", "\xAB"},      // l̥
    {"\x6D", "\xAC"},      // l̥̄
    {"\x6F", "\xA4"},      // ê
    {"\x70", "\x65"},      // e
    {"\x71", "\xA3"},      // ē
    {"\x72", "\x61\x69"},  // ai
    {"\x73", "\xB6"},      // ô
    {"\x74", "\x6F"},      // o
    {"\x75", "\xB5"},      // ō
    {"\x76", "\x61\x75"},  // au

    // ---- Signs of the syllable ----
    {"\x57", "\xB0"},      // m̐ candrabindu
    {"\x58", "\xAF"},      // ṁ anusvara
    {"\x59", "\xA6"},      // ḥ visarga
    {"\xD7", "\xAE"},      // ṃ anusvara, second form
    {"\x42", "\xB5\xB0"},  // ōm̐ om sign
    {"\x41", "\x3A\x27"},  // :' avagraha
    // Rupee sign, written "rs".  Written only: read back, the bytes "rs"
    // would turn every dead ra before sa (r + s, as in "jōyinērs") into a
    // rupee sign.  "rs" reads as ra, sa, as in the UTF-16 romanization.
    {"\x43", "\x72\x73", MapDirection::ForwardOnly},

    // ---- Consonants ----
    {"\x7A", "\x6B"},      // k
    {"\x7B", "\x6B\x68"},  // kh
    {"\x7C", "\x67"},      // g
    {"\x7D", "\x67\x68"},  // gh
    {"\x7E", "\xB1"},      // ṅ
    {"\x7F", "\x63"},      // c
    {"\x80", "\x63\x68"},  // ch
    {"\x81", "\x6A"},      // j
    {"\x82", "\x6A\x68"},  // jh
    {"\x83", "\xB2"},      // ñ
    {"\x84", "\xBF"},      // ṭ
    {"\x85", "\xBF\x68"},  // ṭh
    {"\x86", "\xA2"},      // ḍ
    {"\x87", "\xA2\x68"},  // ḍh
    {"\x88", "\xB3"},      // ṇ
    {"\x89", "\x74"},      // t
    {"\x8A", "\x74\x68"},  // th
    {"\x8B", "\x64"},      // d
    {"\x8C", "\x64\x68"},  // dh
    {"\x8D", "\x6E"},      // n
    {"\x8E", "\xB4"},      // ṉ
    {"\x90", "\x70"},      // p
    {"\x91", "\x70\x68"},  // ph
    {"\x92", "\x62"},      // b
    {"\x93", "\x62\x68"},  // bh
    {"\x94", "\x6D"},      // m
    {"\x95", "\x79"},      // y
    {"\x96", "\x72"},      // r
    {"\xDD", "\x72"},      // r, ra second form: read as 0x96
    {"\x97", "\xBA"},      // ṟ
    {"\x99", "\x6C"},      // l
    {"\x9A", "\xA9"},      // ḷ
    {"\x9B", "\xAA"},      // ḻ
    {"\x9D", "\x76"},      // v
    {"\x9E", "\xBE"},      // ś
    {"\x9F", "\xBD"},      // ṣ
    {"\xA0", "\x73"},      // s
    {"\xA1", "\x68"},      // h
    {"\xA1", "\x3A\x68"},  // :h, h kept apart from a preceding k, g, c, ...
    {"\xA1", "\xD2"},      // h, a second glyph: read only
    {"\xDC", "\xC1"},      // ẏ
    {"\xE1", "\x77"},      // w

    // ---- Consonants with nukta (two-byte codes) ----
    {"\x7A\xAA", "\x71"},      // q
    {"\x7B\xAA", "\xA8"},      // k̲h̲
    {"\x7C\xAA", "\xA5"},      // ġ
    {"\x7F\xAA", "\xCD"},      // ĉ
    {"\x81\xAA", "\x7A"},      // z
    {"\x86\xAA", "\xB8"},      // ṛ
    {"\x87\xAA", "\xB8\x68"},  // ṛh
    {"\x91\xAA", "\x66"},      // f
    {"\x95\xAA", "\xC1"},      // ẏ: read as 0xDC

    // ---- Accent marks and other signs ----
    {"\xAB", "\xC6"},
    {"\xAC", "\xC7"},
    {"\xAD", "\xC8"},
    {"\xAE", "\xD5"},
    {"\xB1", "\xD6"},
    {"\xB0", "\xD7"},
    {"\xAF", nullptr},     // no glyph: dropped
    {"\xD8", "\xCA"},
    {"\xC8", nullptr},     // number signs ten, hundred, thousand: dropped
    {"\xC9", nullptr},
    {"\xCA", nullptr},
    {"\x5E", "\xC4"},      // joiner
    {"\x5F", "\xC5"},      // separator

    // ---- Punctuation ----
    {"\x20", "\x20"},
    {"\x21", "\x21"},
    {"\x22", "\x22"},
    {"\x23", "\x23"},
    {"\x24", "\x24"},
    {"\x25", "\x25"},
    {"\x26", "\x26"},
    {"\x27", "\x27"},
    {"\x28", "\x28"},
    {"\x29", "\x29"},
    {"\x2A", "\x2A"},
    {"\x2B", "\x2B"},
    {"\x2C", "\x2C"},
    {"\x2D", "\x2D"},
    {"\x2E", "\x2E"},
    {"\x2F", "\x2F"},
    {"\x30", "\x3A"},      // :
    {"\x31", "\x3B"},      // ;
    {"\x32", "\x3C"},      // <
    {"\x33", "\x3D"},      // =
    {"\x34", "\x3E"},      // >
    {"\x35", "\x3F"},      // ?
    {"\x36", "\x40"},      // @
    {"\x37", "\x5B"},      // [
    {"\x38", "\x5C"},      // backslash
    {"\x39", "\x5D"},      // ]
    {"\x3A", "\x5E"},      // ^
    {"\x3B", "\x5F"},      // _
    {"\x3C", "\x60"},      // `
    {"\x3D", "\x7B"},      // {
    {"\x3E", "\x7C"},      // |
    {"\x3F", "\x7D"},      // }
    {"\x40", "\x7E"},      // ~
};

}  // namespace

const TableView<BytePair> kHalfU = kHalfURows;
const TableView<BytePair> kRomanization = kRomanizationRows;

}  // namespace iso15919_ansi
}  // namespace tvr
