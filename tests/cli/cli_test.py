#!/usr/bin/env python3
"""The koriva tool driven as a user drives it: one subprocess per invocation.

    cli_test.py KORIVA LIBTVR_KORIVA.so [GROUP...]

GROUPs (default: all but large): table, files, streams, progress, corpus,
words, readme, docs, large.  A table of invocations with the expected
standard output, standard error and exit status comes first; then what a
table cannot say: files written only on success, full disks and closed
pipes, the progress bar on a terminal, every format pair of the corpus
against the library's one-call conversion (TvrConvert through ctypes), the
README's examples, the manual page and completion against the tool's own
help, and (group large) 1 GiB converted through a pipe in bounded memory.

The corpus and the word list come from TVR_CORPUS and TVR_WORDLIST
(scripts/test.sh sets both), by default build-data/corpus.txt and
build-data/corpus-words.txt; a group that needs one fails when it is missing.
"""
import ctypes
import hashlib
import os
import pty
import random
import re
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
KORIVA = os.path.abspath(sys.argv[1])
LIB = ctypes.CDLL(os.path.abspath(sys.argv[2]))
GROUPS = sys.argv[3:] or ["table", "files", "streams", "progress", "corpus", "words", "big_sort", "readme", "docs"]

failures = []
passed = 0


def check(name, ok, detail=""):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(name)
        print(f"FAIL {name}" + (f"\n  {detail}" if detail else ""))


# The tool's environment: under the sanitizers this script runs with their
# runtimes preloaded, which the tool (linked with them) must not inherit.
CHILD_ENV = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
if "TVR_CHILD_ASAN_OPTIONS" in os.environ:
    CHILD_ENV["ASAN_OPTIONS"] = os.environ["TVR_CHILD_ASAN_OPTIONS"]


def run(args, stdin=b"", cwd=None, env=None):
    p = subprocess.run([KORIVA] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                       env=env or CHILD_ENV)
    return p.returncode, p.stdout, p.stderr


# ---- the library, for expectations ----

LIB.TvrConvert.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32]
LIB.TvrConvert.restype = ctypes.c_int32
LIB.TvrCompare.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p]
LIB.TvrCompare.restype = ctypes.c_int32
LIB.koriva_version.restype = ctypes.c_char_p


class FormatInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("aliases", ctypes.c_char_p), ("unit_bytes", ctypes.c_int),
                ("readable", ctypes.c_int), ("writable", ctypes.c_int), ("comparable", ctypes.c_int),
                ("text_form", ctypes.c_char_p), ("description", ctypes.c_char_p)]


class OptionInfo(ctypes.Structure):
    _fields_ = [("key", ctypes.c_char_p), ("values", ctypes.c_char_p), ("description", ctypes.c_char_p)]


def library_list(function, kind):
    function.restype = ctypes.POINTER(kind)
    function.argtypes = [ctypes.POINTER(ctypes.c_size_t)]
    n = ctypes.c_size_t()
    rows = function(ctypes.byref(n))
    return [rows[i] for i in range(n.value)]


FORMATS = {f.name.decode(): f for f in library_list(LIB.koriva_formats, FormatInfo)}
OPTIONS = {o.key.decode(): o.values.decode().split() for o in library_list(LIB.koriva_options, OptionInfo)}
UTF16 = {n for n, f in FORMATS.items() if f.unit_bytes == 2}
READABLE = [n for n, f in FORMATS.items() if f.readable]
WRITABLE = [n for n, f in FORMATS.items() if f.writable]


def library_text(terminal, fmt):
    """The tool's form of a text (UTF-8 for the UTF-16 formats) as the library takes it, terminated."""
    if fmt in UTF16:
        return terminal.decode("utf-8").encode("utf-16-le") + b"\0\0"
    return terminal + b"\0"


def one_call(terminal, src, dst):
    """TvrConvert of the whole text, in the tool's form on both sides."""
    text = library_text(terminal, src)
    size = LIB.TvrConvert(text, src.encode(), None, dst.encode(), 0)
    unit = 2 if dst in UTF16 else 1
    out = ctypes.create_string_buffer(size * unit)
    n = LIB.TvrConvert(text, src.encode(), out, dst.encode(), size)
    raw = out.raw[: n * unit]
    return raw.decode("utf-16-le", "surrogatepass").encode("utf-8", "replace") if unit == 2 else raw


# ---- the table ----


class Has:
    """Expected text that must occur in the output, rather than be all of it."""

    def __init__(self, *parts):
        self.parts = [p.encode() if isinstance(p, str) else p for p in parts]

    def matches(self, actual):
        return all(p in actual for p in self.parts)

    def __repr__(self):
        return f"Has{tuple(self.parts)!r}"


def matches(expected, actual):
    if isinstance(expected, Has):
        return expected.matches(actual)
    return (expected.encode() if isinstance(expected, str) else expected) == actual


FIXTURES = {
    "ka.txt": "ക".encode(),
    "aa.txt": "ാ\n".encode(),
    "kerala.txt": "കേരളം\n".encode(),
    "bom.txt": b"\xef\xbb\xbf" + "കേരളം\n".encode(),
    "utf16le.txt": "\ufeffകേരളം\n".encode("utf-16-le"),
    "utf16be.txt": "\ufeffകേരളം\n".encode("utf-16-be"),
    "zeros.txt": "kEraLaM\n".encode("utf-16-le"),
    "bad.txt": b"ab\n\xffc\n",
    "zero.txt": b"ab\nc\0d\n",
    "words.txt": "ക്ക\nകാ\nഅ\nക\nകാ\n".encode(),
    "more.txt": "ആ\nക".encode(),
    "dev.txt": "ക\nक\n".encode(),
    "maltrans.txt": b"kA\nka\nkA\na\n",
}

USAGE_HINT = "Try 'koriva convert --help'.\n"
INPUTS = ", ".join(n for n in READABLE)
OUTPUTS = ", ".join(n for n in WRITABLE)
COMPARABLE = ", ".join(n for n, f in FORMATS.items() if f.comparable)
OPTION_KEYS = ", ".join(OPTIONS)
VERSION = LIB.koriva_version().decode()
NO_SPACE = "cannot write standard output: No space left on device\n"
UTF16_MESSAGE = "looks like UTF-16: convert it to UTF-8 first, for example with iconv -f UTF-16 -t UTF-8\n"

if "TVR_KEY_CHILLU" in OPTIONS:
    # The atomic chillu of ṇa where the default writer spells ṇa + virama + joiner.
    ATOMIC_CHILLU = dict(stdin="ണ്\u200d".encode(), out="\u0d7a".encode())
else:
    ATOMIC_CHILLU = dict(rc=2, err=f"koriva: --atomic-chillu: this library ({VERSION}) has no option TVR_KEY_CHILLU;"
                         f" the options are: {OPTION_KEYS}\n" + USAGE_HINT)

# (name, arguments, fields): stdin, out, err (exact unless Has) and rc
# default to b"", b"", b"" and 0.
CASES = [
    # -- convert: formats, names, option spellings
    ("UNICODE to MALTRANS", ["convert", "--from", "UNICODE", "--to", "MALTRANS"],
     dict(stdin="കേരളം\n".encode(), out="kEraLaM\n")),
    ("short options", ["convert", "-f", "maltrans", "-t", "unicode"], dict(stdin=b"malayALaM\n", out="മലയാളം\n")),
    ("--from=X forms", ["convert", "--from=MalTrans", "--to=utf8"], dict(stdin=b"malayALaM", out="മലയാളം")),
    ("attached short values", ["convert", "-fmaltrans", "-tiso"], dict(stdin=b"kEraLaM", out="kēraḷaṁ")),
    ("aliases", ["convert", "-f", "utf-8", "-t", "iso15919-utf8"], dict(stdin="കേരളം".encode(), out="kēraḷaṁ")),
    ("options after the file", ["convert", "kerala.txt", "-f", "unicode", "-t", "maltrans"],
     dict(out="kEraLaM\n")),
    ("UNICODE to TVRCODE", ["convert", "-f", "UNICODE", "-t", "TVRCODE"],
     dict(stdin="കേരളം\n".encode(), out=bytes.fromhex("7a 71 96 64 9a 64 58 0a"))),
    ("TVRCODE to UNICODE", ["convert", "-f", "TVRCODE", "-t", "UNICODE"],
     dict(stdin=bytes.fromhex("7a 71 96 64 9a 64 58 0a"), out="കേരളം\n")),
    ("COLLCODE written as UTF-8", ["convert", "-f", "unicode", "-t", "collcode"],
     dict(stdin="കാ".encode(), out=bytes.fromhex("ee a1 ba ee a1 a5"))),
    ("COLLCODE read as UTF-8", ["convert", "-f", "collcode", "-t", "unicode"],
     dict(stdin=bytes.fromhex("ee a1 ba ee a1 a5"), out="കാ")),
    ("ANSI both ways", ["convert", "-f", "ansi", "-t", "unicode"],
     dict(stdin=bytes.fromhex("a5 4b 6b 6e 49 0a"), out="കേരളം\n")),
    ("empty input", ["convert", "-f", "unicode", "-t", "tvrcode"], dict()),
    ("BRAILLE with Unicode patterns", ["convert", "-f", "unicode", "-t", "braille", "--unicode-braille"],
     dict(stdin="കേരളം".encode(), out="KER_;\n⠅⠑⠗⠸⠰")),
    ("Unicode patterns after a last line feed", ["convert", "-f", "unicode", "-t", "brl", "--unicode-braille"],
     dict(stdin="കേരളം\n".encode(), out="KER_;\n⠅⠑⠗⠸⠰\n")),
    ("--set reaches the stream", ["convert", "-f", "unicode", "-t", "braille", "--set", "TVR_KEY_NEMETH=TRUE"],
     dict(stdin="൧\n".encode(), out="#1\n")),
    # The ê key (!) and the va key (b) type what the language writes: ê as e,
    # or in Marathi as its second form (read back as a); va, or ba in Bengali.
    ("INSCRIPT in Malayalam", ["convert", "-f", "inscript", "-t", "tvrcode"],
     dict(stdin=b"!b", out=bytes.fromhex("70 9d 64"))),
    ("--set keys and values ignore case", ["convert", "-f", "inscript", "-t", "tvrcode", "--set",
                                           "tvr_key_language=marathi"],
     dict(stdin=b"!b", out=bytes.fromhex("64 9d 64"))),
    ("--set TVR_KEY_LANGUAGE=BENGALI", ["convert", "-f", "inscript", "-t", "tvrcode", "--set",
                                        "TVR_KEY_LANGUAGE=BENGALI"],
     dict(stdin=b"!b", out=bytes.fromhex("70 92 64"))),
    ("--atomic-chillu", ["convert", "-f", "unicode", "-t", "unicode", "--atomic-chillu"], ATOMIC_CHILLU),
    # -- convert: files
    ("a file", ["convert", "-f", "unicode", "-t", "maltrans", "kerala.txt"], dict(out="kEraLaM\n")),
    ("several files are one text", ["convert", "-f", "unicode", "-t", "maltrans", "ka.txt", "aa.txt"],
     dict(out="kA\n")),
    ("- is standard input", ["convert", "-f", "unicode", "-t", "maltrans", "ka.txt", "-"],
     dict(stdin="ാ\n".encode(), out="kA\n")),
    ("no file is standard input", ["convert", "-f", "unicode", "-t", "maltrans"], dict(stdin="കാ".encode(), out="kA")),
    ("a missing file", ["convert", "-f", "unicode", "-t", "unicode", "nonexistent"],
     dict(rc=1, err="koriva: cannot read nonexistent: No such file or directory\n")),
    ("a directory", ["convert", "-f", "unicode", "-t", "unicode", "."],
     dict(rc=1, err="koriva: cannot read .: Is a directory\n")),
    # -- convert: input hygiene
    ("a UTF-8 byte-order mark is dropped", ["convert", "-f", "unicode", "-t", "maltrans", "bom.txt"],
     dict(out="kEraLaM\n")),
    ("... by the UTF-8 format too, at each file", ["convert", "-f", "utf8", "-t", "maltrans", "bom.txt", "bom.txt"],
     dict(out="kEraLaM\nkEraLaM\n")),
    ("UTF-16 little-endian", ["convert", "-f", "unicode", "-t", "maltrans", "utf16le.txt"],
     dict(rc=2, err="koriva: utf16le.txt " + UTF16_MESSAGE)),
    ("UTF-16 big-endian", ["convert", "-f", "utf-8", "-t", "maltrans", "utf16be.txt"],
     dict(rc=2, err="koriva: utf16be.txt " + UTF16_MESSAGE)),
    ("UTF-16 without a mark", ["convert", "-f", "maltrans", "-t", "unicode"],
     dict(stdin=FIXTURES["zeros.txt"], rc=2, err="koriva: standard input " + UTF16_MESSAGE)),
    ("a zero byte", ["convert", "-f", "utf8", "-t", "maltrans", "zero.txt"],
     dict(rc=2, out=Has(), err="koriva: line 2, column 2 of zero.txt: a zero byte, which no format can"
                                         " carry (is the input text?)\n")),
    # -- convert: losses the tool's own UTF-8 decoding counts
    ("ill-formed UTF-8 is replaced and reported", ["convert", "-f", "unicode", "-t", "unicode", "bad.txt"],
     dict(out="ab\n\ufffdc\n", err="koriva: warning: 1 character lost; the first, U+FFFD (ill-formed UTF-8), at"
                                   " line 2, column 1 of bad.txt\n")),
    ("--strict fails on it", ["convert", "-f", "unicode", "-t", "unicode", "-c", "bad.txt"],
     dict(rc=1, out="ab\n\ufffdc\n", err="koriva: 1 character lost; the first, U+FFFD (ill-formed UTF-8), at line"
                                         " 2, column 1 of bad.txt\n")),
    # -- convert: losses the library counts
    ("ANSI writes ? for what it cannot carry", ["convert", "-f", "utf8", "-t", "ansi"],
     dict(stdin="കേരളം क\n".encode(), out=b"\xa5Kkn\x49 ?\n",
          err="koriva: warning: 1 character lost; the first, U+0915 (not in ANSI), at line 1, column 7 of standard"
              " input\n")),
    ("BRAILLE leaves it out", ["convert", "-f", "unicode", "-t", "braille"],
     dict(stdin="ക €\n".encode(), out="K \n",
          err="koriva: warning: 1 character lost; the first, U+20AC (not in BRAILLE), at line 1, column 3 of standard"
              " input\n")),
    ("ill-formed UTF-8 read by the library", ["convert", "-f", "utf-8", "-t", "maltrans", "bad.txt"],
     dict(out="#0061;#0062;\n#FFFD;#0063;\n",
          err="koriva: warning: 1 character lost; the first, U+FFFD (ill-formed UTF-8), at line 2, column 1 of"
              " bad.txt\n")),
    ("a loss placed in the second file", ["convert", "-f", "unicode", "-t", "ansi", "--strict", "ka.txt", "dev.txt"],
     dict(rc=1, out=Has(b"?\n"), err="koriva: 1 character lost; the first, U+0915 (not in ANSI), at line 2, column 1"
                                    " of dev.txt\n")),
    ("maximal subparts, one U+FFFD each", ["convert", "-f", "unicode", "-t", "unicode"],
     dict(stdin=b"a\xe0\x80b\xed\xa0\x80c\xf4\x90d\xc0\xafe\xf0\x9f\x98",
          out="a\ufffd\ufffdb\ufffd\ufffd\ufffdc\ufffd\ufffdd\ufffd\ufffde\ufffd",
          err=Has("warning: 10 characters lost; the first, U+FFFD (ill-formed UTF-8), at line 1, column 2 of"
                  " standard input\n"))),
    ("columns count characters", ["convert", "-f", "unicode", "-t", "unicode"],
     dict(stdin="കേ\n\U0001F600കാ".encode() + b"\xff",
          out="കേ\n\U0001F600കാ\ufffd", err=Has("at line 2, column 4 of standard input"))),
    ("a four-byte character survives", ["convert", "-f", "unicode", "-t", "unicode"],
     dict(stdin="\U0001F600".encode(), out="\U0001F600")),
    # -- convert: bad use
    ("unknown format", ["convert", "-f", "XYZ", "-t", "UNICODE"],
     dict(rc=2, err=f"koriva: 'XYZ' is not a format koriva knows; choose one of: {INPUTS} (koriva formats lists"
                    " their other names)\n")),
    ("output-only format as input", ["convert", "-f", "braille", "-t", "unicode"],
     dict(rc=2, err=Has("'braille' is not an input format; choose one of: " + INPUTS))),
    ("input-only format as output", ["convert", "-f", "unicode", "-t", "TVRKBD"],
     dict(rc=2, err=Has("'TVRKBD' is not an output format; choose one of: " + OUTPUTS))),
    ("missing --to", ["convert", "-f", "unicode"],
     dict(rc=2, err="koriva: convert needs --from and --to\n" + USAGE_HINT)),
    ("a value missing", ["convert", "-f", "unicode", "--to"],
     dict(rc=2, err="koriva: option --to needs a value\n" + USAGE_HINT)),
    ("unknown long option", ["convert", "--frob"],
     dict(rc=2, err="koriva: unknown option '--frob' for convert\n" + USAGE_HINT)),
    ("a value for an option that takes none", ["convert", "--strict=yes"],
     dict(rc=2, err="koriva: option --strict takes no value\n" + USAGE_HINT)),
    ("an unknown letter in a cluster", ["sort", "-rxu"],
     dict(rc=2, err="koriva: unknown option '-x' for sort\nTry 'koriva sort --help'.\n")),
    ("unknown short option", ["convert", "-x"],
     dict(rc=2, err="koriva: unknown option '-x' for convert\n" + USAGE_HINT)),
    ("--unicode-braille without BRAILLE", ["convert", "-f", "unicode", "-t", "utf8", "--unicode-braille"],
     dict(rc=2, err="koriva: --unicode-braille needs --to BRAILLE\n" + USAGE_HINT)),
    ("--set without =", ["convert", "-f", "unicode", "-t", "unicode", "--set", "novalue"],
     dict(rc=2, err="koriva: --set needs KEY=VALUE, got 'novalue'\n" + USAGE_HINT)),
    ("--set unknown key", ["convert", "-f", "unicode", "-t", "unicode", "--set", "TVR_KEY_FROB=1"],
     dict(rc=2, err=f"koriva: --set: this library ({VERSION}) has no option TVR_KEY_FROB; the options are:"
                    f" {OPTION_KEYS}\n" + USAGE_HINT)),
    ("--set bad value", ["convert", "-f", "unicode", "-t", "braille", "--set", "TVR_KEY_NEMETH=maybe"],
     dict(rc=2, err="koriva: --set: 'maybe' is not a value of TVR_KEY_NEMETH; choose one of: "
                    + " ".join(OPTIONS["TVR_KEY_NEMETH"]) + "\n" + USAGE_HINT)),
    # -- formats, version, help
    ("formats", ["formats"], dict(out=Has("FORMAT          USE     TEXT FORM         DESCRIPTION\n",
                                          "BRAILLE         out     Braille ASCII     six-dot Bharati Braille",
                                          "UNICODE         in out  UTF-8 text        ",
                                          "also: utf16 utf-16\n"))),
    ("formats --names", ["formats", "--names"], dict(out=Has("utf8\nUTF-8\n", "\nbrl\nbharati\nBRAILLE\n"))),
    ("-l", ["-l"], dict(out=Has("TVRKBD          in      ASCII keystrokes  "))),
    ("--list", ["--list"], dict(out=Has("ISO15919_UTF_8  in out  UTF-8 text        "))),
    ("--version", ["--version"], dict(out=f"koriva {VERSION}\n")),
    ("--help", ["--help"], dict(out=Has("usage: koriva convert [-f|--from FORMAT]", "Commands:\n"))),
    ("convert --help", ["convert", "--help"],
     dict(out=Has("usage: koriva convert", "-c, --strict", *(f"  {k} " for k in OPTIONS)))),
    ("sort -h", ["sort", "-h"], dict(out=Has("usage: koriva sort [--format FORMAT] [-r] [-u] [-o FILE]"))),
    ("compare --help", ["compare", "--help"], dict(out=Has("usage: koriva compare"))),
    ("date --help", ["date", "--help"], dict(out=Has("usage: koriva date"))),
    ("formats --help", ["formats", "--help"], dict(out=Has("usage: koriva formats"))),
    ("no command", [], dict(rc=2, err=Has("koriva: no command given\nusage: koriva convert"))),
    ("unknown command", ["frobnicate"],
     dict(rc=2, err=Has("koriva: unknown command 'frobnicate'; choose one of: convert, formats, compare, sort,"
                        " date\n"))),
    # -- compare
    ("compare across formats", ["compare", "--format1", "MALTRANS", "--format2", "UNICODE", "kA", "കാ"],
     dict(out="0\n")),
    ("compare after", ["compare", "കാ", "ക"], dict(out="1\n")),
    ("compare before", ["compare", "--format=utf8", "ക", "ക്ക"], dict(out="-1\n")),
    ("compare needs two texts", ["compare", "ക"],
     dict(rc=2, err="koriva: compare needs two texts\nTry 'koriva compare --help'.\n")),
    ("compare with an incomparable format", ["compare", "--format", "TVRKBD", "a", "b"],
     dict(rc=2, err=Has("'TVRKBD' is not a format that can be compared; choose one of: " + COMPARABLE))),
    # -- sort
    ("sort", ["sort", "words.txt"], dict(out="അ\nക\nകാ\nകാ\nക്ക\n")),
    ("sort standard input", ["sort"], dict(stdin=FIXTURES["words.txt"], out="അ\nക\nകാ\nകാ\nക്ക\n")),
    ("sort -r", ["sort", "-r", "words.txt"], dict(out="ക്ക\nകാ\nകാ\nക\nഅ\n")),
    ("sort -u", ["sort", "-u", "words.txt"], dict(out="അ\nക\nകാ\nക്ക\n")),
    ("sort -ru", ["sort", "-ru", "words.txt"], dict(out="ക്ക\nകാ\nക\nഅ\n")),
    ("sort -u: equal in collation order", ["sort", "-u", "--format", "MALTRANS"],
     dict(stdin=b"kA\nka\nkA\n", out="ka\nkA\n")),
    ("sort several files, each ending a line", ["sort", "more.txt", "-", "ka.txt"],
     dict(stdin="ഇ\n".encode(), out="ആ\nഇ\nക\nക\n")),
    ("sort MALTRANS lines, stable", ["sort", "--format", "MALTRANS", "maltrans.txt"], dict(out="a\nka\nkA\nkA\n")),
    ("sort drops a UTF-8 mark", ["sort", "bom.txt"], dict(out="കേരളം\n")),
    ("sort with an incomparable format", ["sort", "--format", "ISO15919_UTF_8", "words.txt"],
     dict(rc=2, err=Has("'ISO15919_UTF_8' is not a format that can be compared"))),
    ("sort UTF-16", ["sort", "utf16le.txt"], dict(rc=2, err="koriva: utf16le.txt " + UTF16_MESSAGE)),
    ("sort a zero byte", ["sort", "zero.txt"],
     dict(rc=2, err="koriva: line 2: a zero byte, which no format can carry (is the input text?)\n")),
    ("sort a missing file", ["sort", "nonexistent"],
     dict(rc=1, err="koriva: cannot read nonexistent: No such file or directory\n")),
    # -- date
    ("date from English", ["date", "--from-english", "Monday, 12 January 2009"],
     dict(out="ti~gkaL, 12 janavari 2009\n")),
    ("date into English", ["date", "--to-english", "shani 10:30 aparAhna"], dict(out="SATURDAY 10:30 PM\n")),
    ("date from standard input", ["date", "--from-english"], dict(stdin=b"Sunday\n", out="~jAyar\n")),
    ("date written in UNICODE", ["date", "--from-english", "--format", "unicode", "Monday"], dict(out="തിങ്കള്\n")),
    ("date read in UNICODE", ["date", "--to-english", "--format=UNICODE", "തിങ്കള്"], dict(out="MONDAY\n")),
    ("date keeps a date's Western digits", ["date", "--from-english", "--format", "utf8", "Monday, 12 January 2009"],
     dict(out="തിങ്കള്, 12 ജനവരി 2009\n")),
    ("... both ways", ["date", "--to-english", "--format", "utf8"],
     dict(stdin="തിങ്കള്, 12 ജനവരി 2009\n".encode(), out="MONDAY, 12 JANUARY 2009\n")),
    ("date in a format it cannot write", ["date", "--from-english", "--format", "tvrkbd", "Monday"],
     dict(rc=2, err=Has("'tvrkbd' is not an output format"))),
    ("date without a direction", ["date", "MONDAY"],
     dict(rc=2, err="koriva: date needs --from-english or --to-english\nTry 'koriva date --help'.\n")),
    ("date takes one text", ["date", "--to-english", "a", "b"],
     dict(rc=2, err="koriva: date takes one text (quote it)\nTry 'koriva date --help'.\n")),
]


def fixture_dir():
    d = tempfile.mkdtemp(prefix="koriva-cli-")
    for name, data in FIXTURES.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    return d


def test_table():
    d = fixture_dir()
    for name, args, fields in CASES:
        rc, out, err = run(args, fields.get("stdin", b""), cwd=d)
        want = (fields.get("rc", 0), fields.get("out", b""), fields.get("err", b""))
        ok = rc == want[0] and matches(want[1], out) and matches(want[2], err)
        check(name, ok, f"koriva {' '.join(args)}\n  expected: {want!r}\n  actual:   {(rc, out, err)!r}")
    leftovers = [f for f in os.listdir(d) if f not in FIXTURES]
    check("the table leaves no files behind", not leftovers, repr(leftovers))
    shutil.rmtree(d)


# ---- output files, full disks, closed pipes ----


def test_files():
    d = fixture_dir()
    out = os.path.join(d, "out.txt")
    old_mask = os.umask(0o022)
    rc, _, err = run(["convert", "-f", "unicode", "-t", "maltrans", "-o", "out.txt", "kerala.txt"], cwd=d)
    os.umask(old_mask)
    check("-o writes the file", rc == 0 and err == b"" and open(out, "rb").read() == b"kEraLaM\n", repr(err))
    check("-o gives a new file the usual mode", stat.S_IMODE(os.stat(out).st_mode) == 0o644, oct(os.stat(out).st_mode))
    os.chmod(out, 0o600)
    rc, _, _ = run(["convert", "-f", "unicode", "-t", "utf8", "--output=out.txt", "ka.txt"], cwd=d)
    check("-o replaces a file, keeping its mode",
          rc == 0 and open(out, "rb").read() == "ക".encode() and stat.S_IMODE(os.stat(out).st_mode) == 0o600)
    os.symlink("out.txt", os.path.join(d, "link.txt"))
    rc, _, _ = run(["convert", "-f", "unicode", "-t", "utf8", "-o", "link.txt", "ka.txt"], cwd=d)
    check("-o through a symbolic link replaces the file it names",
          rc == 0 and os.path.islink(os.path.join(d, "link.txt")) and open(out, "rb").read() == "ക".encode())
    os.unlink(os.path.join(d, "link.txt"))
    rc, _, err = run(["convert", "-c", "-f", "unicode", "-t", "unicode", "-o", "out.txt", "bad.txt"], cwd=d)
    check("-o under --strict with a loss keeps the old file",
          rc == 1 and open(out, "rb").read() == "ക".encode() and err.endswith(b"; out.txt not written\n"), repr(err))
    rc, _, err = run(["convert", "-c", "-f", "unicode", "-t", "unicode", "-o", "new.txt", "bad.txt"], cwd=d)
    check("-o under --strict with a loss writes no file", rc == 1 and not os.path.exists(os.path.join(d, "new.txt")))
    rc, _, err = run(["convert", "-f", "unicode", "-t", "unicode", "-o", "new.txt", "ka.txt", "nonexistent"], cwd=d)
    check("-o after a read error writes no file", rc == 1 and not os.path.exists(os.path.join(d, "new.txt")))
    rc, _, err = run(["convert", "-f", "unicode", "-t", "unicode", "-o", "new.txt", "utf16le.txt"], cwd=d)
    check("-o after UTF-16 input writes no file", rc == 2 and not os.path.exists(os.path.join(d, "new.txt")))
    rc, _, err = run(["convert", "-f", "unicode", "-t", "unicode", "-o", "kerala.txt", "kerala.txt"], cwd=d)
    check("-o may name the input",
          rc == 0 and open(os.path.join(d, "kerala.txt"), "rb").read() == FIXTURES["kerala.txt"])
    rc, _, err = run(["convert", "-f", "unicode", "-t", "unicode", "-o", "no/such/dir/x.txt", "ka.txt"], cwd=d)
    check("-o into a missing directory", rc == 1 and err == b"koriva: cannot write no/such/dir/x.txt: No such file or"
          b" directory\n", repr(err))
    rc, _, _ = run(["sort", "-o", "sorted.txt", "words.txt"], cwd=d)
    check("sort -o", rc == 0 and open(os.path.join(d, "sorted.txt"), "rb").read() == "അ\nക\nകാ\nകാ\nക്ക\n".encode())
    rc, _, _ = run(["sort", "-o", "words.txt", "words.txt"], cwd=d)
    check("sort -o may name the input", rc == 0 and open(os.path.join(d, "words.txt"), "rb").read() ==
          "അ\nക\nകാ\nകാ\nക്ക\n".encode())
    # A conversion ended by a signal takes its temporary file with it.
    p = subprocess.Popen([KORIVA, "convert", "-f", "utf8", "-t", "utf8", "-o", "killed.txt"], env=CHILD_ENV, cwd=d,
                         stdin=subprocess.PIPE)
    p.stdin.write(b"x" * 100000)
    p.stdin.flush()
    while p.poll() is None and not any(".koriva-" in f for f in os.listdir(d)):
        pass
    p.send_signal(signal.SIGTERM)
    p.wait()
    p.stdin.close()
    check("a signal removes the temporary file", p.returncode == -signal.SIGTERM and not os.path.exists(
        os.path.join(d, "killed.txt")))
    leftovers = [f for f in os.listdir(d) if ".koriva-" in f]
    check("no temporary file is left", not leftovers, repr(leftovers))
    rc, _, err = run(["convert", "-f", "utf8", "-t", "utf8", "-o", "/dev/full"], b"x\n")
    check("-o a device is written directly", rc == 1 and err == b"koriva: cannot write /dev/full: No space left on"
          b" device\n", repr(err))

    # Every command says so when its output cannot be written.
    full = open("/dev/full", "wb")
    for args in (["convert", "-f", "unicode", "-t", "maltrans", "kerala.txt"], ["formats"], ["--version"], ["--help"],
                 ["convert", "--help"], ["compare", "ക", "ക"], ["sort", "words.txt"],
                 ["date", "--to-english", "shani"]):
        p = subprocess.run([KORIVA] + args, env=CHILD_ENV, stdout=full, stderr=subprocess.PIPE, cwd=d)
        check(f"koriva {args[0]} {args[1] if len(args) > 1 else ''} on a full disk",
              p.returncode == 1 and p.stderr == b"koriva: " + NO_SPACE.encode(), repr((p.returncode, p.stderr)))
    full.close()

    # A closed pipe ends the tool quietly: by SIGPIPE, or with status 1
    # where SIGPIPE is ignored.
    big = os.path.join(d, "big.txt")
    with open(big, "wb") as f:
        f.write("കേരളം\n".encode() * 200000)
    for ignore in (False, True):
        r, w = os.pipe()
        p = subprocess.Popen([KORIVA, "convert", "-f", "unicode", "-t", "maltrans", big], env=CHILD_ENV,
                             stdout=w, stderr=subprocess.PIPE,
                             preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore else None)
        os.close(w)
        os.read(r, 10)
        os.close(r)
        _, err = p.communicate()
        want = 1 if ignore else -signal.SIGPIPE
        check(f"a closed pipe ends the tool quietly (SIGPIPE {'ignored' if ignore else 'default'})",
              p.returncode == want and err == b"", repr((p.returncode, err)))
    shutil.rmtree(d)


# ---- pieces: the same output for any way the input arrives ----


def test_streams():
    # Characters of every length across the 64 KiB piece boundary, through
    # both codecs, and the lines and columns of a loss far into the text.
    for pad in range(65530, 65537):
        text = ("a" * pad + "കാ\U0001F600ക്ക\n").encode()
        rc, out, err = run(["convert", "-f", "unicode", "-t", "unicode"], text)
        check(f"a piece boundary after {pad} bytes", rc == 0 and out == text and err == b"", repr(err))
    text = ("കേരളം\n" * 30000 + "ആ").encode() + b"\xff"
    rc, out, err = run(["convert", "-f", "unicode", "-t", "unicode"], text)
    check("a loss placed after many pieces", err == b"koriva: warning: 1 character lost; the first, U+FFFD"
          b" (ill-formed UTF-8), at line 30001, column 2 of standard input\n", repr(err))
    # The tool's UTF-8 decoder against Python's (both replace each maximal
    # subpart of an ill-formed sequence): random well-formed, cut and
    # ill-formed sequences, none of them Malayalam, over several pieces.
    rng = random.Random(20261223)
    tokens = [b"a", b"Z", b" ", b"\n", "é".encode(), "€".encode(), "\U0001F600".encode(), "\U0001F600".encode()[:2],
              "€".encode()[:2], b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xc0\xaf", b"\xe0\x80"]
    data = b"".join(bytes([rng.randrange(0x80, 0x100)]) if rng.random() < 0.3 else rng.choice(tokens)
                    for _ in range(60000))
    want = data.decode("utf-8", "replace")
    rc, out, err = run(["convert", "-f", "unicode", "-t", "unicode"], data)
    check("ill-formed UTF-8 decoded as Python decodes it", rc == 0 and out.decode("utf-8") == want, repr(err))
    check("... and every replacement counted",
          err.startswith(f"koriva: warning: {want.count(chr(0xFFFD))} characters lost;".encode()), repr(err))
    # A pipe that delivers a few bytes at a time.
    corpus = corpus_text()[:300000].rsplit(b"\n", 1)[0] + b"\n"
    p = subprocess.Popen([KORIVA, "convert", "-f", "unicode", "-t", "iso15919"], env=CHILD_ENV,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def feed():
        for i in range(0, len(corpus), 7):
            p.stdin.write(corpus[i:i + 7])
            p.stdin.flush()
        p.stdin.close()

    t = threading.Thread(target=feed)
    t.start()
    out = p.stdout.read()
    t.join()
    p.wait()
    check("input in pieces of 7 bytes", p.returncode == 0 and out == one_call(corpus, "UNICODE", "ISO15919"))


# ---- progress ----


def with_terminal_stderr(args, stdin_file=None):
    """Runs koriva with standard error on a pseudo-terminal; returns (status, what it drew).

    With `stdin_file` the tool reads it through a pipe, as input of unknown size."""
    master, slave = pty.openpty()
    p = subprocess.Popen([KORIVA] + args, env=CHILD_ENV, stdout=subprocess.DEVNULL, stderr=slave,
                         stdin=subprocess.PIPE if stdin_file else subprocess.DEVNULL)
    os.close(slave)
    if stdin_file:
        def feed():
            with open(stdin_file, "rb") as f:
                shutil.copyfileobj(f, p.stdin)
            p.stdin.close()
        threading.Thread(target=feed).start()
    drawn = b""
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal is gone with the process
            break
        if not chunk:
            break
        drawn += chunk
    os.close(master)
    return p.wait(), drawn


def test_progress():
    d = tempfile.mkdtemp(prefix="koriva-progress-")
    large = os.path.join(d, "large.txt")
    with open(large, "wb") as f:
        line = "കേരളം മലയാളം\n".encode()
        f.write(line * (17 * 1000 * 1000 // len(line) + 1))
    small = os.path.join(d, "small.txt")
    with open(small, "wb") as f:
        f.write("കേരളം\n".encode())
    convert = ["convert", "-f", "unicode", "-t", "maltrans"]
    rc, drawn = with_terminal_stderr(convert + [large])
    check("a bar on a terminal for a large input",
          rc == 0 and re.search(rb"\] 100%  17 of 17 MB  [0-9.]+ MB/s  [0-9]+:[0-9]{2}", drawn) is not None,
          repr(drawn[-200:]))
    rc, drawn = with_terminal_stderr(convert, stdin_file=large)
    check("a bar without percent for input of unknown size", rc == 0 and re.search(
        rb"\rkoriva: 17 MB  [0-9.]+ MB/s  [0-9]+:[0-9]{2}", drawn) is not None and b"%" not in drawn, repr(drawn[-200:]))
    rc, drawn = with_terminal_stderr(convert + ["--no-progress", large])
    check("no bar with --no-progress", rc == 0 and drawn == b"", repr(drawn[-200:]))
    rc, drawn = with_terminal_stderr(convert + [small])
    check("no bar for a small input", rc == 0 and drawn == b"", repr(drawn))
    rc, drawn = with_terminal_stderr(convert + ["--progress", small])
    check("--progress draws it for a small input", rc == 0 and b"100%" in drawn, repr(drawn))
    rc, _, err = run(convert + ["--progress", large])
    check("no bar when standard error is no terminal", rc == 0 and err == b"", repr(err[-200:]))
    shutil.rmtree(d)


# ---- the corpus through every pair ----


def data_file(variable, default):
    """The file an environment variable names, by default the one tools/make_corpus.py makes in build-data/."""
    path = os.environ.get(variable) or os.path.join(ROOT, "build-data", default)
    if not os.path.isfile(path):
        raise SystemExit(f"FAIL: no {path}: set {variable}, or run python3 tools/make_corpus.py"
                         " build-data/corpus.txt (scripts/test.sh does)")
    return path


def corpus_text():
    path = data_file("TVR_CORPUS", "corpus.txt")
    with open(path, "rb") as f:
        return f.read()


def test_corpus():
    corpus = corpus_text()
    # The corpus in each readable format, as the tool reads it; keystrokes
    # are the MALTRANS spelling typed.
    inputs = {}
    for f in READABLE:
        source = "MALTRANS" if not FORMATS[f].writable else f
        inputs[f] = one_call(corpus, "UTF-8", source)

    def pair(src, dst):
        rc, out, err = run(["convert", "-f", src, "-t", dst], inputs[src])
        want = one_call(inputs[src], src, dst)
        return src, dst, rc == 0 and out == want, f"status {rc}, {len(out)} bytes against {len(want)}"

    with ThreadPoolExecutor(max_workers=4) as pool:
        for src, dst, ok, detail in pool.map(lambda p: pair(*p), [(s, t) for s in READABLE for t in WRITABLE]):
            check(f"corpus {src} -> {dst} equals the one-call result", ok, detail)


# ---- sort on the word list ----


def test_words():
    path = data_file("TVR_WORDLIST", "corpus-words.txt")
    words = open(path, "rb").read().split(b"\n")
    words = [w for w in words if w]
    random.Random(20261223).shuffle(words)
    sample = words[:3000] + words[:300]  # with repeats, for -u
    rc, out, _ = run(["sort"], b"\n".join(sample) + b"\n")
    lines = out.split(b"\n")[:-1]
    check("sort keeps every line", rc == 0 and sorted(lines) == sorted(sample))
    order = [LIB.TvrCompare(a + b"\0", b"UTF-8", b + b"\0", b"UTF-8") for a, b in zip(lines, lines[1:])]
    check("sorted lines in the library's collation order", all(c <= 0 for c in order),
          f"{sum(c > 0 for c in order)} pairs out of order")
    rc, out, _ = run(["sort", "-u"], b"\n".join(sample) + b"\n")
    unique = out.split(b"\n")[:-1]
    check("sort -u: no two neighbours equal",
          all(LIB.TvrCompare(a + b"\0", b"UTF-8", b + b"\0", b"UTF-8") < 0 for a, b in zip(unique, unique[1:])))
    rc, out, _ = run(["sort", "-r"], b"\n".join(sample) + b"\n")
    check("sort -r: the reverse of the sort for distinct lines", out.split(b"\n")[:-1] == list(reversed(lines)) or
          all(LIB.TvrCompare(a + b"\0", b"UTF-8", b + b"\0", b"UTF-8") >= 0
              for a, b in zip(out.split(b"\n")[:-2], out.split(b"\n")[1:-1])))



LIB.koriva_sort_key.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_size_t]
LIB.koriva_sort_key.restype = ctypes.c_size_t


def sort_key(line):
    buf = ctypes.create_string_buffer(4 * len(line) + 64)
    n = LIB.koriva_sort_key(line + b"\0", b"UTF-8", buf, len(buf))
    return buf.raw[:n]


def test_big_sort():
    """The whole word list twice over, a word in a second spelling that sorts equal beside many (the atomic
    chillu for the sequence), shuffled: large enough for the tool to sort it on several threads.  Then short
    Latin lines, whose keys are longer than the lines.  Each read from standard input and from a file; the
    output is Python's stable sort by the library's keys, in both directions and with -u."""
    path = data_file("TVR_WORDLIST", "corpus-words.txt")
    words = [w for w in open(path, "rb").read().split(b"\n") if w]
    sequence, atomic = "\u0d28\u0d4d\u200d".encode(), "\u0d7b".encode()
    lines = words + [w.replace(sequence, atomic) for w in words if sequence in w] + words[::7]
    shuffle = random.Random(20261224)
    shuffle.shuffle(lines)
    latin = [bytes(shuffle.choice(b"abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(shuffle.randint(1, 6)))
             for _ in range(150000)]
    d = tempfile.mkdtemp(prefix="koriva-sort-")
    for name, lines in (("words", lines), ("Latin lines", latin)):
        text = b"\n".join(lines) + b"\n"
        with open(os.path.join(d, "in.txt"), "wb") as f:
            f.write(text)
        keys = [sort_key(line) for line in lines]
        for options in ([], ["-r"]):
            expected = sorted(range(len(lines)), key=lambda i: keys[i], reverse=options == ["-r"])
            unique, last = [], None
            for i in expected:
                if keys[i] != last:
                    unique.append(lines[i])
                    last = keys[i]
            for given, stdin in (([], text), ([os.path.join(d, "in.txt")], b"")):
                where = "a file" if given else "standard input"
                rc, out, _ = run(["sort"] + options + given, stdin)
                check(f"sort {' '.join(options)} of {len(lines)} {name} from {where}: the stable order of the keys",
                      rc == 0 and out == b"".join(lines[i] + b"\n" for i in expected))
                rc, out, _ = run(["sort", "-u"] + options + given, stdin)
                check(f"sort -u {' '.join(options)} of {name} from {where}: the first line of each key",
                      rc == 0 and out == b"".join(u + b"\n" for u in unique))
    shutil.rmtree(d)

# ---- the README's examples ----


def readme_examples():
    """The ```sh blocks after a line "<!-- example -->": (command, expected output) in order, per block."""
    text = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
    blocks = re.findall(r"<!-- example -->\n```sh\n(.*?)```", text, re.S)
    result = []
    for block in blocks:
        steps = []
        for line in block.splitlines(keepends=True):
            if line.startswith("$ "):
                steps.append([line[2:].rstrip("\n"), ""])
            elif steps:
                steps[-1][1] += line
        result.append(steps)
    return result


def test_readme():
    blocks = readme_examples()
    check("the README has examples", len(blocks) >= 5, f"{len(blocks)} blocks")
    env = dict(CHILD_ENV, PATH=os.path.dirname(KORIVA) + os.pathsep + os.environ["PATH"], LC_ALL="C.UTF-8")
    for steps in blocks:
        d = tempfile.mkdtemp(prefix="koriva-readme-")
        for command, expected in steps:
            p = subprocess.run(["bash", "-c", command], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=d,
                               env=env)
            actual = p.stdout.decode("utf-8", "replace")
            check(f"README: {command}", actual == expected, f"expected {expected!r}\n  actual   {actual!r}")
        shutil.rmtree(d)


# ---- the manual page and completion against the help ----


def test_docs():
    man = open(os.path.join(ROOT, "cli", "koriva.1"), encoding="utf-8").read()
    completion_path = os.path.join(ROOT, "cli", "koriva.bash-completion")
    completion = open(completion_path, encoding="utf-8").read()
    for command in ("convert", "formats", "compare", "sort", "date"):
        _, help_text, _ = run([command, "--help"])
        for option in sorted(set(re.findall(rb"--[a-z][a-z0-9-]+", help_text))):
            o = option.decode()
            check(f"koriva.1 tells of {command} {o}", o.replace("-", r"\-") in man or o in man)
            check(f"completion offers {command} {o}", o in completion)
    p = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z", os.path.join(ROOT, "cli", "koriva.1")],
                       env=CHILD_ENV, stderr=subprocess.PIPE)
    check("koriva.1 formats without a warning", p.returncode == 0 and p.stderr == b"", p.stderr.decode())

    def complete(line):
        script = (f"source {completion_path}\nCOMP_LINE='{line}'\nread -ra COMP_WORDS <<< \"$COMP_LINE\"\n"
                  f"[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\nCOMP_CWORD=$((${{#COMP_WORDS[@]}} - 1))\n"
                  f"COMP_POINT=${{#COMP_LINE}}\n_koriva\nprintf '%s\\n' \"${{COMPREPLY[@]}}\"\n")
        env = dict(CHILD_ENV, PATH=os.path.dirname(KORIVA) + os.pathsep + os.environ["PATH"])
        return subprocess.run(["bash", "-c", script], stdout=subprocess.PIPE, env=env).stdout.decode().split()

    check("completion: commands", {"convert", "formats", "compare", "sort", "date"} <= set(complete("koriva ")))
    check("completion: format names", set(FORMATS) <= set(complete("koriva convert -f ")))
    check("completion: a name begun", complete("koriva convert --to ISO15919_") == ["ISO15919_ANSI", "ISO15919_UTF_8"])
    check("completion: options", {"--from", "--to", "--strict"} <= set(complete("koriva convert --")))
    check("completion: --set keys", {k + "=" for k in OPTIONS} <= set(complete("koriva convert --set ")))


# ---- a gigabyte through a pipe ----


def test_large():
    """1 GiB of running text from a generator through the tool, resident size at most 64 MiB."""
    line = "കേരളം മലയാളം ഭാഷ\n".encode()
    block = line * (1024 * 1024 // len(line))
    total = 1 << 30
    count = total // len(block)
    want = hashlib.sha256()
    converted = one_call(block, "UNICODE", "MALTRANS")
    for _ in range(count):
        want.update(converted)
    # GNU time measures the tool from a small parent of its own: a child
    # forked from this Python process would count Python's pages.
    if not os.access("/usr/bin/time", os.X_OK):
        raise SystemExit("FAIL: /usr/bin/time is missing (the package time; scripts/test.sh installs it)")
    rss = tempfile.NamedTemporaryFile(prefix="koriva-rss-")
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss.name,
                          KORIVA, "convert", "-f", "unicode", "-t", "maltrans", "--no-progress"], env=CHILD_ENV,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def feed():
        try:
            for _ in range(count):
                p.stdin.write(block)
        except BrokenPipeError:
            pass
        p.stdin.close()

    t = threading.Thread(target=feed)
    t.start()
    got = hashlib.sha256()
    for chunk in iter(lambda: p.stdout.read(1 << 20), b""):
        got.update(chunk)
    err = p.stderr.read()
    t.join()
    p.wait()
    peak_mib = int(open(rss.name).read().split()[-1]) / 1024
    print(f"1 GiB UNICODE -> MALTRANS through a pipe: peak resident {peak_mib:.1f} MiB")
    check("1 GiB converted", p.returncode == 0 and err == b"" and got.digest() == want.digest(),
          repr((p.returncode, err[:300])))
    check("1 GiB in at most 64 MiB resident", peak_mib <= 64, f"{peak_mib:.1f} MiB")


def main():
    for group in GROUPS:
        globals()["test_" + group]()
    print(f"cli: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
