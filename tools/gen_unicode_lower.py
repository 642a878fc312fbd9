#!/usr/bin/env python3
"""Generates translit/unicode_lower_data.inc, the lower-case table of tvr_koriva.

The table is the FULL Unicode lower-case mapping (the unconditional entries of
UnicodeData.txt and SpecialCasing.txt, so U+0130 becomes "i" + U+0307), taken
from Python's own Unicode database through str.lower() applied to each
character on its own.  Applied character by character it is context-free: the
final-sigma rule, the only context-dependent rule str.lower() knows, never
fires for a lone character, and no locale-specific (Turkish, Lithuanian) rule
is used.  So the library lower-cases the same way on every platform and in
every locale.

Layout (read by translit/unicode_lower.cpp):
  - BMP: a two-stage index.  kLowerStage1[u >> 6] selects a block of 64
    entries in kLowerStage2; each entry is an index into kLowerRecords.  A
    record holds the difference (mod 2^16) from the unit to the first unit of
    its lower-case form and, for the few characters whose form is two units
    long, the second unit.  Record 0 means "unchanged".  Identical blocks are
    stored once.
  - Supplementary planes: kLowerSupplementary, ranges of code points sharing
    one difference, sorted for binary search.

The script never overwrites the committed table: it writes
translit/unicode_lower_data.inc.new (or the path given with --output).
Compare the two, then move the new file over the old one:
    python3 tools/gen_unicode_lower.py
    diff translit/unicode_lower_data.inc translit/unicode_lower_data.inc.new
    mv translit/unicode_lower_data.inc.new translit/unicode_lower_data.inc
A different Python may carry a different Unicode version; the version used is
written into the file's header, so the diff shows it.
"""

import argparse
import os
import unicodedata

BLOCK_BITS = 6
BLOCK = 1 << BLOCK_BITS
MAX_BMP_UNITS = 2  # longest lower-case form of a BMP character, in UTF-16 units


def is_surrogate(cp):
    return 0xD800 <= cp <= 0xDFFF


def utf16_units(text):
    units = []
    for ch in text:
        cp = ord(ch)
        if cp > 0xFFFF:
            cp -= 0x10000
            units += [0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF)]
        else:
            units.append(cp)
    return units


def bmp_records():
    """Per BMP unit, its record (delta, extra); (0, 0) when unchanged."""
    per_unit = []
    for u in range(0x10000):
        if is_surrogate(u):
            per_unit.append((0, 0))
            continue
        lower = chr(u).lower()
        if lower == chr(u):
            per_unit.append((0, 0))
            continue
        units = utf16_units(lower)
        assert 1 <= len(units) <= MAX_BMP_UNITS, "U+%04X lowers to %d units" % (u, len(units))
        assert all(not is_surrogate(x) for x in units), "U+%04X lowers beyond the BMP" % u
        extra = units[1] if len(units) == 2 else 0
        per_unit.append(((units[0] - u) & 0xFFFF, extra))
    return per_unit


def supplementary_ranges():
    ranges = []  # [first, last, delta]
    for cp in range(0x10000, 0x110000):
        lower = chr(cp).lower()
        if lower == chr(cp):
            continue
        assert len(lower) == 1, "U+%X lowers to several characters" % cp
        assert ord(lower) > 0xFFFF, "U+%X lowers into the BMP" % cp
        delta = ord(lower) - cp
        if ranges and ranges[-1][1] == cp - 1 and ranges[-1][2] == delta:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp, delta])
    for a, b in zip(ranges, ranges[1:]):
        assert a[1] < b[0], "ranges overlap or are out of order"
    return ranges


def build():
    per_unit = bmp_records()
    records = [(0, 0)]
    record_index = {(0, 0): 0}
    for rec in per_unit:
        if rec not in record_index:
            record_index[rec] = len(records)
            records.append(rec)
    assert len(records) <= 256, "record index no longer fits a byte"

    blocks = []
    block_index = {}
    stage1 = []
    for b in range(0x10000 // BLOCK):
        entries = tuple(record_index[per_unit[b * BLOCK + i]] for i in range(BLOCK))
        if entries not in block_index:
            block_index[entries] = len(blocks)
            blocks.append(entries)
        stage1.append(block_index[entries])
    assert len(blocks) <= 256, "block index no longer fits a byte"

    ranges = supplementary_ranges()
    return records, stage1, blocks, ranges


def self_check(records, stage1, blocks, ranges):
    """Decodes the tables as the C++ code does and compares with str.lower()."""
    for u in range(0x10000):
        rec = records[blocks[stage1[u >> BLOCK_BITS]][u & (BLOCK - 1)]]
        if rec == (0, 0):
            got = [u]
        else:
            got = [(u + rec[0]) & 0xFFFF] + ([rec[1]] if rec[1] else [])
        want = [u] if is_surrogate(u) else utf16_units(chr(u).lower())
        assert got == want, "U+%04X: table gives %s, str.lower() %s" % (u, got, want)
    for cp in range(0x10000, 0x110000):
        got = cp
        for first, last, delta in ranges:
            if first <= cp <= last:
                got = cp + delta
        assert got == ord(chr(cp).lower()), "U+%X" % cp


def hex_rows(values, fmt, per_line):
    rows = []
    for i in range(0, len(values), per_line):
        rows.append("    " + " ".join(fmt % v + "," for v in values[i:i + per_line]))
    return "\n".join(rows)


def render(records, stage1, blocks, ranges):
    out = []
    out.append("// Generated by tools/gen_unicode_lower.py: do not edit.  Run the script,")
    out.append("// diff its .new output against this file, then move it over.")
    out.append("//")
    out.append("// Full lower-case mapping, Unicode %s, context-free and"
               % unicodedata.unidata_version)
    out.append("// locale-independent.  Included by translit/unicode_lower.cpp, inside its")
    out.append("// unnamed namespace, which defines LowerRecord and LowerRange.")
    out.append("")
    out.append("constexpr int kLowerBlockBits = %d;" % BLOCK_BITS)
    out.append("")
    out.append("// {difference to the first unit (mod 2^16), second unit or 0}; record 0:")
    out.append("// unchanged.")
    out.append("constexpr LowerRecord kLowerRecords[%d] = {" % len(records))
    for i, (delta, extra) in enumerate(records):
        out.append("    {0x%04X, 0x%04X},  // %d" % (delta, extra, i))
    out.append("};")
    out.append("")
    out.append("// Block of each run of %d BMP units." % BLOCK)
    out.append("constexpr uint8_t kLowerStage1[%d] = {" % len(stage1))
    out.append(hex_rows(stage1, "%d", 32))
    out.append("};")
    out.append("")
    out.append("// %d distinct blocks of %d record indexes." % (len(blocks), BLOCK))
    out.append("constexpr uint8_t kLowerStage2[%d] = {" % (len(blocks) * BLOCK))
    for n, block in enumerate(blocks):
        first = [u for u in range(len(stage1)) if stage1[u] == n][0] << BLOCK_BITS
        out.append("    // block %d (first used at U+%04X)" % (n, first))
        out.append(hex_rows(list(block), "%d", 32))
    out.append("};")
    out.append("")
    out.append("// Supplementary code points: {first, last, difference}, sorted.")
    out.append("constexpr LowerRange kLowerSupplementary[%d] = {" % len(ranges))
    for first, last, delta in ranges:
        name = unicodedata.name(chr(first), "").split(" CAPITAL")[0].title()
        out.append("    {0x%05X, 0x%05X, %d},  // %s" % (first, last, delta, name))
    out.append("};")
    out.append("")
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "translit", "unicode_lower_data.inc.new")
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", default=os.path.normpath(default),
                        help="file to write (default: %(default)s)")
    args = parser.parse_args()
    if not args.output.endswith(".new"):
        parser.error("the output name must end in .new: the committed table is replaced by hand")

    tables = build()
    self_check(*tables)
    text = render(*tables)
    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    os.replace(tmp, args.output)
    records, stage1, blocks, ranges = tables
    print("wrote %s: %d records, %d blocks, %d supplementary ranges (Unicode %s)"
          % (args.output, len(records), len(blocks), len(ranges), unicodedata.unidata_version))


if __name__ == "__main__":
    main()
