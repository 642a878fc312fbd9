// Data of the "ANSI" font converter: the pairs of its four maps and the
// fixed tables of its cluster steps.  Nothing but data lives here; the steps
// that use it are in ansi.cpp.
//
// Map pairs are TvrCode -> glyph bytes, each added `Both` and `Sorted`, in
// the order listed: a lookup takes the FIRST record whose key begins the
// input, and sorting puts the longest key first, then the shortest value,
// then the earlier pair.  Do not reorder: among records of equal lengths the
// order below is the order of lookup.
#include "font/ansi.h"

#include <cstddef>
#include <iterator>

namespace tvr {
namespace ansi {
namespace {

// Independent vowels (a vowel code that starts a syllable).
constexpr BytePair kIndependentVowelRows[] = {
    {"\x64", "\x41"},               // അ a (A)
    {"\x65", "\x42"},               // ആ ā (B)
    {"\x66", "\x43"},               // ഇ i (C)
    {"\x67", "\x43\xA6"},           // ഈ ī: the i glyph with the length mark
    {"\x68", "\x44"},               // ഉ u (D)
    {"\x69", "\x44\xA6"},           // ഊ ū: the u glyph with the length mark
    {"\x6A", "\x45"},               // ഋ r̥ (E)
    {"\x6B", "\x75"},               // ൠ r̥̄ (u)
    {"\x70", "\x46"},               // എ e (F)
    {"\x71", "\x47"},               // ഏ ē (G)
    {"\x72", "\xA4\x46"},           // ഐ ai: the e sign before the e glyph
    {"\x74", "\x48"},               // ഒ o (H)
    {"\x75", "\x48\x78"},           // ഓ ō: the o glyph with the ā sign
    {"\x76", "\x48\xA6"},           // ഔ au: the o glyph with the length mark
};

// Vowel signs after a consonant cluster.  The inherent vowel a has no glyph.
// r̥̄ has no sign glyph: after a consonant it is not written as a sign.
constexpr BytePair kVowelSignRows[] = {
    {"\x64", nullptr},              // a, inherent
    {"\x65", "\x78"},               // ാ ā (x)
    {"\x66", "\x79"},               // ി i (y)
    {"\x67", "\x7A"},               // ീ ī (z)
    {"\x68", "\xA1"},               // ു u
    {"\x69", "\xA2"},               // ൂ ū
    {"\x6A", "\xA3"},               // ൃ r̥
    {"\x70", "\xA4"},               // െ e, drawn before the cluster
    {"\x71", "\xA5"},               // േ ē, drawn before the cluster
    {"\x72", "\xA4\xA4"},           // ൈ ai, both glyphs before the cluster
    {"\x74", "\xA4\x78"},           // ൊ o: e sign before, ā sign after
    {"\x75", "\xA5\x78"},           // ോ ō: ē sign before, ā sign after
    {"\x76", "\xA6"},               // ൗ au: the length mark after
};

// Punctuation, digits and signs.
constexpr BytePair kSymbolRows[] = {
    // Space and punctuation 0x20..0x2F keep their byte.
    {"\x20", "\x20"},               // space
    {"\x21", "\x21"},               // !
    {"\x22", "\x22"},               // "
    {"\x23", "\x23"},               // #
    {"\x24", "\x24"},               // $
    {"\x25", "\x25"},               // %
    {"\x26", "\x26"},               // &
    {"\x27", "\x27"},               // ' apostrophe
    {"\x28", "\x28"},               // (
    {"\x29", "\x29"},               // )
    {"\x2A", "\x2A"},               // *
    {"\x2B", "\x2B"},               // +
    {"\x2C", "\x2C"},               // ,
    {"\x2D", "\x2D"},               // -
    {"\x2E", "\x2E"},               // .
    {"\x2F", "\x2F"},               // /
    // TvrCode gives these punctuation marks codes below the digits; the font
    // keeps them at their ASCII places.
    {"\x30", "\x3A"},               // :
    {"\x31", "\x3B"},               // ;
    {"\x32", "\x3C"},               // <
    {"\x33", "\x3D"},               // =
    {"\x34", "\x3E"},               // >
    {"\x35", "\x3F"},               // ?
    {"\x37", "\x5B"},               // [
    {"\x38", "\x5C"},               // backslash
    {"\x39", "\x5D"},               // ]
    {"\x3A", "\x5E"},               // ^
    {"\x3B", "\x5F"},               // _
    {"\x3C", "\x60"},               // left single quotation mark
    {"\x3D", "\x7B"},               // {
    {"\x3E", "\x7C"},               // |
    {"\x3F", "\x7D"},               // }
    {"\x40", "\x7E"},               // ~
    {"\x41", "\x84"},               // ഽ avagraha
    {"\x43", "\x40"},               // ₨ rupee sign
    // Digits, written as ASCII digits.
    {"\x4A", "\x30"},               // 0
    {"\x4B", "\x31"},               // 1
    {"\x4C", "\x32"},               // 2
    {"\x4D", "\x33"},               // 3
    {"\x4E", "\x34"},               // 4
    {"\x4F", "\x35"},               // 5
    {"\x50", "\x36"},               // 6
    {"\x51", "\x37"},               // 7
    {"\x52", "\x38"},               // 8
    {"\x53", "\x39"},               // 9
    // Signs of the syllable.
    {"\x58", "\x49"},               // ം anusvara (I)
    {"\x59", "\x4A"},               // ഃ visarga (J)
    // The joiner and the separator draw nothing: forward only, in effect.
    {"\x5E", nullptr},              // joiner
    {"\x5F", nullptr},              // separator
    // Accent marks.
    {"\xAB", "\x96"},
    {"\xAC", "\x97"},
    {"\xAD", "\x98"},
    {"\xAE", "\x9A"},               // 0xAE and 0xAF cross over
    {"\xAF", "\x99"},
    {"\xB0", "\x9B"},
    {"\xB1", "\x9C"},
};

// Consonants and consonant clusters (a consonant code directly followed by
// another consonant code forms a cluster).  The glyph byte 0xB7 belongs to
// no pair.
constexpr BytePair kConsonantRows[] = {
    // Single consonants, in consonant order: their base glyphs.
    {"\x7A", "\x4B"},               // ക ka
    {"\x7B", "\x4C"},               // ഖ kha
    {"\x7C", "\x4D"},               // ഗ ga
    {"\x7D", "\x4E"},               // ഘ gha
    {"\x7E", "\x4F"},               // ങ ṅa
    {"\x7F", "\x50"},               // ച ca
    {"\x80", "\x51"},               // ഛ cha
    {"\x81", "\x52"},               // ജ ja
    {"\x82", "\x53"},               // ഝ jha
    {"\x83", "\x54"},               // ഞ ña
    {"\x84", "\x55"},               // ട ṭa
    {"\x85", "\x56"},               // ഠ ṭha
    {"\x86", "\x57"},               // ഡ ḍa
    {"\x87", "\x58"},               // ഢ ḍha
    {"\x88", "\x59"},               // ണ ṇa
    {"\x89", "\x5A"},               // ത ta
    {"\x8A", "\x61"},               // ഥ tha
    {"\x8B", "\x62"},               // ദ da
    {"\x8C", "\x63"},               // ധ dha
    {"\x8D", "\x64"},               // ന na
    {"\x90", "\x65"},               // പ pa
    {"\x91", "\x66"},               // ഫ pha
    {"\x92", "\x67"},               // ബ ba
    {"\x93", "\x68"},               // ഭ bha
    {"\x94", "\x69"},               // മ ma
    {"\x95", "\x6A"},               // യ ya
    {"\x96", "\x6B"},               // ര ra
    {"\x97", "\x6C"},               // റ ṟa
    {"\x99", "\x6D"},               // ല la
    {"\x9A", "\x6E"},               // ള ḷa
    {"\x9B", "\x6F"},               // ഴ ḻa
    {"\x9D", "\x70"},               // വ va
    {"\x9E", "\x71"},               // ശ śa
    {"\x9F", "\x72"},               // ഷ ṣa
    {"\xA0", "\x73"},               // സ sa
    {"\xA1", "\x74"},               // ഹ ha
    // Two consonants drawn as the first one's base glyph followed by the
    // second one's subjoined glyph.
    {"\x7A\x84", "\x4B\xE6"},       // ക്ട ka+ṭa
    {"\x7A\x88", "\x4B\xEA"},       // ക്ണ ka+ṇa
    {"\x7A\x8D", "\x4B\xEF"},       // ക്ന ka+na
    {"\x7A\x94", "\x4B\xF4"},       // ക്മ ka+ma
    {"\x7A\xA0", "\x4B\xFE"},       // ക്സ ka+sa
    {"\x7C\x7C", "\x4D\xDE"},       // ഗ്ഗ ga+ga
    {"\x7D\x8D", "\x4E\xEF"},       // ഘ്ന gha+na
    {"\x7F\x80", "\x50\xE2"},       // ച്ഛ ca+cha
    {"\x83\x80", "\x54\xE2"},       // ഞ്ഛ ña+cha
    {"\x86\x86", "\x57\xE8"},       // ഡ്ഡ ḍa+ḍa
    {"\x86\x87", "\x57\xE9"},       // ഡ്ഢ ḍa+ḍha
    {"\x86\x94", "\x57\xF4"},       // ഡ്മ ḍa+ma
    {"\x88\x85", "\x59\xE7"},       // ണ്ഠ ṇa+ṭha
    {"\x88\x87", "\x59\xE9"},       // ണ്ഢ ṇa+ḍha
    {"\x88\x88", "\x59\xEA"},       // ണ്ണ ṇa+ṇa
    {"\x8A\x8D", "\x61\xEF"},       // ഥ്ന tha+na
    {"\x8A\x94", "\x61\xF4"},       // ഥ്മ tha+ma
    {"\x8C\x8D", "\x63\xEF"},       // ധ്ന dha+na
    {"\x8C\x94", "\x63\xF4"},       // ധ്മ dha+ma
    {"\x90\x84", "\x65\xE6"},       // പ്ട pa+ṭa
    {"\x90\x89", "\x65\xEB"},       // പ്ത pa+ta
    {"\x90\x8D", "\x65\xEF"},       // പ്ന pa+na
    {"\x90\x90", "\x65\xF0"},       // പ്പ pa+pa
    {"\x90\x91", "\x65\xF1"},       // പ്ഫ pa+pha
    {"\x90\xA0", "\x65\xFE"},       // പ്സ pa+sa
    {"\x91\x7A", "\x66\xDC"},       // ഫ്ക pha+ka
    {"\x91\x84", "\x66\xE6"},       // ഫ്ട pha+ṭa
    {"\x91\x89", "\x66\xEB"},       // ഫ്ത pha+ta
    {"\x91\x8D", "\x66\xEF"},       // ഫ്ന pha+na
    {"\x91\x90", "\x66\xF0"},       // ഫ്പ pha+pa
    {"\x91\x94", "\x66\xF4"},       // ഫ്മ pha+ma
    {"\x91\xA0", "\x66\xFE"},       // ഫ്സ pha+sa
    {"\x92\x7C", "\x67\xDE"},       // ബ്ഗ ba+ga
    {"\x92\x81", "\x67\xE3"},       // ബ്ജ ba+ja
    {"\x92\x8B", "\x67\xED"},       // ബ്ദ ba+da
    {"\x92\x8C", "\x67\xEE"},       // ബ്ധ ba+dha
    {"\x92\x8D", "\x67\xEF"},       // ബ്ന ba+na
    {"\x94\x8D", "\x69\xEF"},       // മ്ന ma+na
    {"\x95\x7A", "\x6A\xDC"},       // യ്ക ya+ka
    {"\x95\x7F", "\x6A\xE1"},       // യ്ച ya+ca
    {"\x95\x89", "\x6A\xEB"},       // യ്ത ya+ta
    {"\x95\x8D", "\x6A\xEF"},       // യ്ന ya+na
    {"\x95\x90", "\x6A\xF0"},       // യ്പ ya+pa
    {"\x95\x94", "\x6A\xF4"},       // യ്മ ya+ma
    {"\x97\x97", "\x6C\xF7"},       // റ്റ ṟa+ṟa
    {"\x99\x7A", "\x6D\xDC"},       // ല്ക la+ka
    {"\x99\x7C", "\x6D\xDE"},       // ല്ഗ la+ga
    {"\x99\x7F", "\x6D\xE1"},       // ല്ച la+ca
    {"\x99\x89", "\x6D\xEB"},       // ല്ത la+ta
    {"\x99\x90", "\x6D\xF0"},       // ല്പ la+pa
    {"\x99\x91", "\x6D\xF1"},       // ല്ഫ la+pha
    {"\x99\x92", "\x6D\xF2"},       // ല്ബ la+ba
    {"\x99\x94", "\x6D\xF4"},       // ല്മ la+ma
    {"\x9B\x7A", "\x6F\xDC"},       // ഴ്ക ḻa+ka
    {"\x9B\x7F", "\x6F\xE1"},       // ഴ്ച ḻa+ca
    {"\x9B\x89", "\x6F\xEB"},       // ഴ്ത ḻa+ta
    {"\x9B\x8D", "\x6F\xEF"},       // ഴ്ന ḻa+na
    {"\x9B\x90", "\x6F\xF0"},       // ഴ്പ ḻa+pa
    {"\x9B\x94", "\x6F\xF4"},       // ഴ്മ ḻa+ma
    {"\x9B\xA0", "\x6F\xFE"},       // ഴ്സ ḻa+sa
    {"\x9E\x80", "\x71\xE2"},       // ശ്ഛ śa+cha
    {"\x9E\x8D", "\x71\xEF"},       // ശ്ന śa+na
    {"\x9E\x94", "\x71\xF4"},       // ശ്മ śa+ma
    {"\x9E\x9E", "\x71\xFC"},       // ശ്ശ śa+śa
    {"\x9F\x7A", "\x72\xDC"},       // ഷ്ക ṣa+ka
    {"\x9F\x84", "\x72\xE6"},       // ഷ്ട ṣa+ṭa
    {"\x9F\x85", "\x72\xE7"},       // ഷ്ഠ ṣa+ṭha
    {"\x9F\x88", "\x72\xEA"},       // ഷ്ണ ṣa+ṇa
    {"\x9F\x90", "\x72\xF0"},       // ഷ്പ ṣa+pa
    {"\x9F\x94", "\x72\xF4"},       // ഷ്മ ṣa+ma
    {"\xA0\x7A", "\x73\xDC"},       // സ്ക sa+ka
    {"\xA0\x7B", "\x73\xDD"},       // സ്ഖ sa+kha
    {"\xA0\x84", "\x73\xE6"},       // സ്ട sa+ṭa
    {"\xA0\x89", "\x73\xEB"},       // സ്ത sa+ta
    {"\xA0\x8D", "\x73\xEF"},       // സ്ന sa+na
    {"\xA0\x90", "\x73\xF0"},       // സ്പ sa+pa
    {"\xA0\x91", "\x73\xF1"},       // സ്ഫ sa+pha
    {"\xA0\x94", "\x73\xF4"},       // സ്മ sa+ma
    {"\xA0\xA0", "\x73\xFE"},       // സ്സ sa+sa
    // Clusters with a ligature glyph of their own.
    {"\x7A\x7A", "\xAF"},           // ക്ക ka+ka
    {"\x7A\x89", "\xB0"},           // ക്ത ka+ta
    {"\x7A\x9F", "\xB1"},           // ക്ഷ ka+ṣa
    {"\x7C\x8D", "\xB2"},           // ഗ്ന ga+na
    {"\x7C\x94", "\xB3"},           // ഗ്മ ga+ma
    {"\x7E\x7A", "\xB4"},           // ങ്ക ṅa+ka
    {"\x7E\x7E", "\xB5"},           // ങ്ങ ṅa+ṅa
    {"\x7F\x7F", "\xB6"},           // ച്ച ca+ca
    {"\x81\x81", "\xB8"},           // ജ്ജ ja+ja
    {"\x81\x83", "\xB9"},           // ജ്ഞ ja+ña
    {"\x83\x7F", "\xBA"},           // ഞ്ച ña+ca
    {"\x83\x81", "\xD8"},           // ഞ്ജ ña+ja
    {"\x83\x83", "\xBB"},           // ഞ്ഞ ña+ña
    {"\x84\x84", "\xBC"},           // ട്ട ṭa+ṭa
    {"\x88\x84", "\xBD"},           // ണ്ട ṇa+ṭa
    {"\x88\x86", "\xBE"},           // ണ്ഡ ṇa+ḍa
    {"\x88\x94", "\xBF"},           // ണ്മ ṇa+ma
    {"\x89\x89", "\xC0"},           // ത്ത ta+ta
    {"\x89\x8A", "\xC1"},           // ത്ഥ ta+tha
    {"\x89\x8D", "\xD9"},           // ത്ന ta+na
    {"\x89\x93", "\xC2"},           // ത്ഭ ta+bha
    {"\x89\x94", "\xC3"},           // ത്മ ta+ma
    {"\x89\xA0", "\xC4"},           // ത്സ ta+sa
    {"\x8B\x8B", "\xC5"},           // ദ്ദ da+da
    {"\x8B\x8C", "\xC6"},           // ദ്ധ da+dha
    {"\x8D\x89", "\xC7"},           // ന്ത na+ta
    {"\x8D\x8A", "\xC8"},           // ന്ഥ na+tha
    {"\x8D\x8B", "\xC9"},           // ന്ദ na+da
    {"\x8D\x8C", "\xCA"},           // ന്ധ na+dha
    {"\x8D\x8D", "\xCB"},           // ന്ന na+na
    {"\x8D\x90", "\xCC"},           // ന്പ na+pa
    {"\x8D\x94", "\xCD"},           // ന്മ na+ma
    {"\x8D\x97", "\xA9\xF7"},       // ന്റ na+ṟa (chillu of na, then subjoined ṟa)
    {"\x92\x92", "\xCE"},           // ബ്ബ ba+ba
    {"\x94\x94", "\xCF"},           // മ്മ ma+ma
    {"\x95\x95", "\xD0"},           // യ്യ ya+ya
    {"\x9A\x9A", "\xD7"},           // ള്ള ḷa+ḷa
    {"\x9D\x9D", "\xD1"},           // വ്വ va+va
    {"\x9E\x7F", "\xD2"},           // ശ്ച śa+ca
    {"\xA0\x8A", "\xD3"},           // സ്ഥ sa+tha
    {"\xA0\x97\x97", "\xD4"},       // സ്റ്റ sa+ṟa+ṟa
    {"\xA1\x8D", "\xD5"},           // ഹ്ന ha+na
    {"\xA1\x94", "\xD6"},           // ഹ്മ ha+ma
};

// ---- Fixed tables of the cluster steps ----

}  // namespace

constexpr unsigned char kViramaGlyph = 0xA7;
constexpr unsigned char kRaSignGlyph = 0xF6;
constexpr unsigned char kESignGlyph = 0xA4;
constexpr unsigned char kEeSignGlyph = 0xA5;
constexpr unsigned char kFirstSubjoinedGlyph = 0xDC;

namespace {

// Subjoined glyph 0xDC + i is the post-base form of kConsonantOrder[i].
constexpr unsigned char kConsonantOrderRows[] = {
    0x7A, 0x7B, 0x7C, 0x7D, 0x7E,      // ക ഖ ഗ ഘ ങ  (0xDC..0xE0)
    0x7F, 0x80, 0x81, 0x82, 0x83,      // ച ഛ ജ ഝ ഞ  (0xE1..0xE5)
    0x84, 0x85, 0x86, 0x87, 0x88,      // ട ഠ ഡ ഢ ണ  (0xE6..0xEA)
    0x89, 0x8A, 0x8B, 0x8C, 0x8D,      // ത ഥ ദ ധ ന  (0xEB..0xEF)
    0x90, 0x91, 0x92, 0x93, 0x94,      // പ ഫ ബ ഭ മ  (0xF0..0xF4)
    0x95, 0x96, 0x97, 0x99, 0x9A,      // യ ര റ ല ള  (0xF5..0xF9; 0xF6 the ra sign)
    0x9B, 0x9D, 0x9E, 0x9F, 0xA0,      // ഴ വ ശ ഷ സ  (0xFA..0xFE)
    0xA1,                              // ഹ          (0xFF)
};
static_assert(kFirstSubjoinedGlyph + std::size(kConsonantOrderRows) - 1 == 0xFF, "subjoined glyphs run to 0xFF");

// Code + joiner drawn as one glyph.  The anusvara and visarga glyphs are the
// signs' own glyphs, the same with or without a joiner, so they read back as
// the plain signs: reading them as sign + joiner would put a stray zero
// width joiner after every anusvara and visarga of a converted document.
constexpr FinalForm kFinalFormRows[] = {
    {0x58, 0x49, false},            // ം anusvara (I)
    {0x59, 0x4A, false},            // ഃ visarga (J)
    {0x88, 0xA8, true},             // ൺ chillu of ṇa
    {0x8D, 0xA9, true},             // ൻ chillu of na
    {0x96, 0xAA, true},             // ർ chillu of ra
    {0x99, 0xAB, true},             // ൽ chillu of la
    {0x9A, 0xAC, true},             // ൾ chillu of ḷa
};

// Consonants that follow a cluster as signs.  ṟa shares the ra sign and ḷa
// the la sign.
constexpr SignConsonant kSignConsonantRows[] = {
    {0x95, 0xF5, false},            // ്യ ya sign, after
    {0x96, 0xF6, true},             // ്ര ra sign, before the base
    // ്റ ṟa: its subjoined glyph, after, as in റ്റ and ന്റ.  (It used to
    // share the ra sign, drawn before the base, which reads back as ra.)
    {0x97, 0xF7, false},
    {0x99, 0xF8, false},            // ്ല la sign, after
    {0x9A, 0xF8, false},            // ്ള ḷa: the la sign, after
    {0x9D, 0xFB, false},            // ്വ va sign, after
};

// Leading vowel-sign bytes drawn before the cluster.
constexpr PreBaseCount kPreBaseCountRows[] = {
    {0x70, 1},                      // െ e
    {0x71, 1},                      // േ ē
    {0x72, 2},                      // ൈ ai
    {0x74, 1},                      // ൊ o: its e sign
    {0x75, 1},                      // ോ ō: its ē sign
};

// Vowel-sign glyphs after the base.  The ā sign completes the two-part o
// and ō whose first part was read before the base; the length mark does the
// same for au.
constexpr VowelSignReading kVowelSignReadingRows[] = {
    {0x78, 0x64, 0x65},             // a + ā sign = ā
    {0x78, 0x70, 0x74},             // e + ā sign = o
    {0x78, 0x71, 0x75},             // ē + ā sign = ō
    {0x79, 0x64, 0x66},             // i
    {0x7A, 0x64, 0x67},             // ī
    {0xA1, 0x64, 0x68},             // u
    {0xA2, 0x64, 0x69},             // ū
    {0xA3, 0x64, 0x6A},             // r̥
    {0xA6, 0x64, 0x76},             // au
    {0xA6, 0x70, 0x76},             // e + length mark = au
};
// The reader indexes these by the vowel before the sign, in its columns,
// and keeps one row per distinct glyph.
template <std::size_t N>
constexpr bool BeforeIsVowelColumn(const VowelSignReading (&rows)[N]) {
  for (const VowelSignReading& r : rows)
    if (r.before < kVowelColumnBase || r.before >= kVowelColumnBase + kVowelColumns) return false;
  return true;
}
template <std::size_t N>
constexpr int32_t DistinctGlyphs(const VowelSignReading (&rows)[N]) {
  int32_t count = 0;
  for (std::size_t i = 0; i < N; ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) seen = seen || rows[j].glyph == rows[i].glyph;
    count += seen ? 0 : 1;
  }
  return count;
}
static_assert(BeforeIsVowelColumn(kVowelSignReadingRows), "vowels before a sign lie in the reader's columns");
static_assert(DistinctGlyphs(kVowelSignReadingRows) <= kMaxVowelSignGlyphs, "vowel-sign glyphs fit the reader's rows");

}  // namespace

const TableView<BytePair> kIndependentVowels = kIndependentVowelRows;
const TableView<BytePair> kVowelSigns = kVowelSignRows;
const TableView<BytePair> kSymbols = kSymbolRows;
const TableView<BytePair> kConsonants = kConsonantRows;
const TableView<unsigned char> kConsonantOrder = kConsonantOrderRows;
const TableView<FinalForm> kFinalForms = kFinalFormRows;
const TableView<SignConsonant> kSignConsonants = kSignConsonantRows;
const TableView<PreBaseCount> kPreBaseCounts = kPreBaseCountRows;
const TableView<VowelSignReading> kVowelSignReadings = kVowelSignReadingRows;

}  // namespace ansi
}  // namespace tvr
