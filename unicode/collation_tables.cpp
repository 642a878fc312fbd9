// The collation table: each TvrCode code that Malayalam text uses becomes
// one private-use unit, U+E820 .. U+E8B1, rising with the code, so collation
// strings compared unit by unit sort as their TvrCode compares byte by byte:
// punctuation, digits, signs, vowels, consonants ka .. ha, accent marks.
// Every pair is one unit each side, added Both and Sorted.
#include "unicode/collation.h"

namespace tvr {
namespace collation {
namespace {

constexpr WordPair kCollationRows[] = {
    // punctuation and signs
    {"\x20", u"\xE820"}, {"\x21", u"\xE821"}, {"\x22", u"\xE822"}, {"\x23", u"\xE823"},
    {"\x24", u"\xE824"}, {"\x25", u"\xE825"}, {"\x26", u"\xE826"}, {"\x27", u"\xE827"},
    {"\x28", u"\xE828"}, {"\x29", u"\xE829"}, {"\x2A", u"\xE82A"}, {"\x2B", u"\xE82B"},
    {"\x2C", u"\xE82C"}, {"\x2D", u"\xE82D"}, {"\x2E", u"\xE82E"}, {"\x2F", u"\xE82F"},
    {"\x30", u"\xE830"}, {"\x31", u"\xE831"}, {"\x32", u"\xE832"}, {"\x33", u"\xE833"},
    {"\x34", u"\xE834"}, {"\x35", u"\xE835"}, {"\x36", u"\xE836"}, {"\x37", u"\xE837"},
    {"\x38", u"\xE838"}, {"\x39", u"\xE839"}, {"\x3A", u"\xE83A"}, {"\x3B", u"\xE83B"},
    {"\x3C", u"\xE83C"}, {"\x3D", u"\xE83D"}, {"\x3E", u"\xE83E"}, {"\x3F", u"\xE83F"},
    {"\x40", u"\xE840"}, {"\x41", u"\xE841"}, {"\x43", u"\xE843"},
    // digits
    {"\x4A", u"\xE84A"}, {"\x4B", u"\xE84B"}, {"\x4C", u"\xE84C"}, {"\x4D", u"\xE84D"},
    {"\x4E", u"\xE84E"}, {"\x4F", u"\xE84F"}, {"\x50", u"\xE850"}, {"\x51", u"\xE851"},
    {"\x52", u"\xE852"}, {"\x53", u"\xE853"},
    // anusvara, visarga, joiner, separator
    {"\x58", u"\xE858"}, {"\x59", u"\xE859"}, {"\x5E", u"\xE85E"}, {"\x5F", u"\xE85F"},
    // vowels a .. r̥̄
    {"\x64", u"\xE864"}, {"\x65", u"\xE865"}, {"\x66", u"\xE866"}, {"\x67", u"\xE867"},
    {"\x68", u"\xE868"}, {"\x69", u"\xE869"}, {"\x6A", u"\xE86A"}, {"\x6B", u"\xE86B"},
    // consonants ka .. ha
    {"\x7A", u"\xE87A"}, {"\x7B", u"\xE87B"}, {"\x7C", u"\xE87C"}, {"\x7D", u"\xE87D"},
    {"\x7E", u"\xE87E"}, {"\x7F", u"\xE87F"}, {"\x80", u"\xE880"}, {"\x81", u"\xE881"},
    {"\x82", u"\xE882"}, {"\x83", u"\xE883"}, {"\x84", u"\xE884"}, {"\x85", u"\xE885"},
    {"\x86", u"\xE886"}, {"\x87", u"\xE887"}, {"\x88", u"\xE888"}, {"\x89", u"\xE889"},
    {"\x8A", u"\xE88A"}, {"\x8B", u"\xE88B"}, {"\x8C", u"\xE88C"}, {"\x8D", u"\xE88D"},
    {"\x90", u"\xE890"}, {"\x91", u"\xE891"}, {"\x92", u"\xE892"}, {"\x93", u"\xE893"},
    {"\x94", u"\xE894"}, {"\x95", u"\xE895"}, {"\x96", u"\xE896"}, {"\x97", u"\xE897"},
    {"\x99", u"\xE899"}, {"\x9A", u"\xE89A"}, {"\x9B", u"\xE89B"}, {"\x9D", u"\xE89D"},
    {"\x9E", u"\xE89E"}, {"\x9F", u"\xE89F"}, {"\xA0", u"\xE8A0"}, {"\xA1", u"\xE8A1"},
    // accent marks
    {"\xAB", u"\xE8AB"}, {"\xAC", u"\xE8AC"}, {"\xAD", u"\xE8AD"}, {"\xAE", u"\xE8AE"},
    {"\xAF", u"\xE8AF"}, {"\xB0", u"\xE8B0"}, {"\xB1", u"\xE8B1"},
    // e, ē, ai, o, ō, au sit one unit below their codes (ô, 0x73, has
    // no unit)
    {"\x70", u"\xE86F"}, {"\x71", u"\xE870"}, {"\x72", u"\xE871"},
    {"\x74", u"\xE873"}, {"\x75", u"\xE874"}, {"\x76", u"\xE875"},
};

}  // namespace

const TableView<WordPair> kCollation = kCollationRows;

}  // namespace collation
}  // namespace tvr
