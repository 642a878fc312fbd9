"""koriva.convert against the native library, the Python types of every
format, options by name, and the errors."""
import sys

import pytest

import koriva
from conftest import chunks

UTF16 = "utf-16-le" if sys.byteorder == "little" else "utf-16-be"
BYTE_FORMATS = {"ANSI", "ISO15919_ANSI", "TVRCODE"}
UTF16_FORMATS = {"UNICODE", "COLLCODE", "ISO15919"}


def units(text, fmt):
    """A Python text as the raw units the native library takes."""
    if fmt in UTF16_FORMATS:
        return text.encode(UTF16, "surrogatepass")
    return text if fmt in BYTE_FORMATS else text.encode("utf-8", "surrogateescape")


def python_text(raw, fmt):
    if fmt in UTF16_FORMATS:
        return raw.decode(UTF16, "surrogatepass")
    return raw if fmt in BYTE_FORMATS else raw.decode("utf-8", "surrogateescape")


def test_corpus_round_trip_through_maltrans_equals_the_native_library(corpus_lines, native):
    for text in chunks(corpus_lines, 2000):
        maltrans = koriva.convert(text, "UNICODE", "MALTRANS")
        assert maltrans == python_text(native.convert(units(text, "UNICODE"), "UNICODE", "MALTRANS"), "MALTRANS")
        back = koriva.convert(maltrans, "MALTRANS", "UNICODE")
        assert back == python_text(native.convert(units(maltrans, "MALTRANS"), "MALTRANS", "UNICODE"), "UNICODE")


def test_every_pair_gives_the_native_result_in_the_formats_python_type(corpus_lines, native):
    sample = "\n".join(corpus_lines[:300]) + "\n"
    readable = [f.name for f in koriva.formats() if f.readable]
    writable = [f.name for f in koriva.formats() if f.writable]
    for source in readable:
        # Each format's text of the sample, as the library writes it (keystroke formats: the sample in MALTRANS).
        text = koriva.convert(sample, "UNICODE", source if source in writable else "MALTRANS")
        assert isinstance(text, bytes if source in BYTE_FORMATS else str)
        for target in writable:
            got = koriva.convert(text, source, target)
            want = python_text(native.convert(units(text, source), source, target), target)
            assert type(got) is type(want) and got == want, (source, target)


@pytest.mark.parametrize("text, from_, to, options, key, value", [
    ("12 ka", "MALTRANS", "BRAILLE", {"nemeth": True}, "TVR_KEY_NEMETH", "TRUE"),
    ("ka kha", "MALTRANS", "BRAILLE", {"subscript": True}, "TVR_KEY_SUBSCRIPT", "TRUE"),
    ("ka kha", "MALTRANS", "BRAILLE", {"superscript": True}, "TVR_KEY_SUPERSCRIPT", "TRUE"),
    ("k@bj", "INSCRIPT", "UNICODE", {"language": "MARATHI"}, "TVR_KEY_LANGUAGE", "MARATHI"),
    ("bekbd", "INSCRIPT", "UNICODE", {"language": "bengali"}, "TVR_KEY_LANGUAGE", "BENGALI"),
])
def test_options_by_name_act_as_the_librarys_properties(native, text, from_, to, options, key, value):
    native.set(key, value)
    try:
        want = python_text(native.convert(units(text, from_), from_, to), to)
    finally:
        native.set(key, "FALSE" if value == "TRUE" else "MALAYALAM")
    assert koriva.convert(text, from_, to, **options) == want
    plain = koriva.convert(text, from_, to)
    assert plain == python_text(native.convert(units(text, from_), from_, to), to) and plain != want


def test_every_value_of_every_listed_option_is_taken_by_name():
    for option in koriva.options():
        assert option.key == "TVR_KEY_" + option.name.upper()
        for value in option.values:
            koriva.convert("ka", "MALTRANS", "UNICODE", **{option.name: value})
            koriva.Stream("MALTRANS", "UNICODE", **{option.name: value.lower()})


def test_aliases_and_case_are_taken():
    assert koriva.convert("malayALaM", "maltrans", "utf8") == koriva.convert("malayALaM", "MALTRANS", "UTF-8")


def test_formats_lists_the_library_table():
    table = {f.name: f for f in koriva.formats()}
    assert set(table) == BYTE_FORMATS | UTF16_FORMATS | {"UTF-8", "MALTRANS", "TVRKBD", "INSCRIPT", "ISO15919_UTF_8",
                                                         "BRAILLE"}
    assert all(table[n].python_type is bytes for n in BYTE_FORMATS)
    assert all(f.python_type is str for n, f in table.items() if n not in BYTE_FORMATS)
    assert all(table[n].unit_bytes == 2 for n in UTF16_FORMATS)
    assert not table["BRAILLE"].readable and not table["TVRKBD"].writable and not table["INSCRIPT"].writable


@pytest.mark.parametrize("call, error, words", [
    (lambda: koriva.convert("ka", "UTF16LE", "UNICODE"), ValueError, ["'UTF16LE'", "MALTRANS", "UNICODE", "TVRCODE"]),
    (lambda: koriva.convert("ka", "MALTRANS", "KLINGON"), ValueError, ["'KLINGON'", "BRAILLE", "ISO15919_UTF_8"]),
    (lambda: koriva.convert("ka", "BRAILLE", "UNICODE"), ValueError, ["BRAILLE cannot be read", "INSCRIPT"]),
    (lambda: koriva.convert("ka", "MALTRANS", "TVRKBD"), ValueError, ["TVRKBD cannot be written", "BRAILLE"]),
    (lambda: koriva.compare("a", "b", "BRAILLE"), ValueError, ["BRAILLE cannot be compared", "COLLCODE"]),
    (lambda: koriva.sort_key("a", "NOPE"), ValueError, ["'NOPE'", "UNICODE"]),
    (lambda: koriva.convert("ka", "MALTRANS", "BRAILLE", nemeth="MAYBE"), ValueError, ["FALSE, TRUE", "'MAYBE'"]),
    (lambda: koriva.convert("ka", "INSCRIPT", "UNICODE", language="KLINGON"), ValueError, ["MARATHI", "BENGALI"]),
    (lambda: koriva.convert("ka", "MALTRANS", "UNICODE", colour="RED"), ValueError, ["'colour'", "nemeth", "language"]),
    (lambda: koriva.convert("ka", "MALTRANS", "BRAILLE", nemeth=1), TypeError, ["nemeth"]),
    (lambda: koriva.convert("ka", "ANSI", "UNICODE"), TypeError, ["ANSI", "bytes"]),
    (lambda: koriva.convert(b"ka", "UNICODE", "MALTRANS"), TypeError, ["UNICODE", "str"]),
    (lambda: koriva.convert(5, "MALTRANS", "UNICODE"), TypeError, ["MALTRANS", "int"]),
    (lambda: koriva.convert("ka\0kha", "MALTRANS", "UNICODE"), ValueError, ["zero unit at offset 2"]),
    (lambda: koriva.convert("ക\0", "UNICODE", "MALTRANS"), ValueError, ["zero unit at offset 1"]),
    (lambda: koriva.compare("ക", "ക\0ഖ"), ValueError, ["zero unit at offset 1"]),
    (lambda: koriva.sort_key(b"\x7a\0", "TVRCODE"), ValueError, ["zero unit at offset 1"]),
    (lambda: koriva.Stream("ka", "UNICODE"), ValueError, ["'ka'"]),
    (lambda: koriva.convert("ka", None, "UNICODE"), TypeError, ["format name"]),
])
def test_errors_name_what_is_valid(call, error, words):
    with pytest.raises(error) as caught:
        call()
    for word in words:
        assert word in str(caught.value)


def test_unicode_and_bytes_edges_survive():
    assert koriva.convert("", "UNICODE", "MALTRANS") == ""
    assert koriva.convert(b"", "TVRCODE", "ANSI") == b""
    # A character beyond the BMP (two UTF-16 units) comes back from the escapes unchanged.
    assert koriva.convert(koriva.convert("ക😀", "UNICODE", "MALTRANS"), "MALTRANS", "UNICODE") == "ക😀"
    # bytearray and memoryview are bytes too.
    tvrcode = koriva.convert("കേരളം", "UNICODE", "TVRCODE")
    assert koriva.convert(bytearray(tvrcode), "TVRCODE", "UNICODE") == "കേരളം"
    assert koriva.convert(memoryview(tvrcode), "TVRCODE", "UNICODE") == "കേരളം"


def test_the_docstrings_examples():
    import doctest
    assert doctest.testmod(koriva).failed == 0
