"""Malayalam text between the encodings, romanizations, keyboard schemes and
Braille in which it is typed, stored, printed and sorted: the tvr_koriva
library from Python.

Texts are ``str`` for every format whose text is Unicode or ASCII (UNICODE,
UTF-8, ISO15919, ISO15919_UTF_8, COLLCODE, MALTRANS, TVRKBD, INSCRIPT,
BRAILLE) and ``bytes`` for the 8-bit codes (ANSI, ISO15919_ANSI, TVRCODE).
Format names are matched without regard to case, and any alias that
:func:`formats` lists is taken too.  Options are keyword arguments named
after the library's keys without ``TVR_KEY_`` (``nemeth=True`` for
``TVR_KEY_NEMETH``, ``language="MARATHI"``); :func:`options` lists them.

Conversions run without the GIL, so threads convert at once.

>>> convert("malayALaM", "MALTRANS", "UNICODE")
'മലയാളം'
>>> convert("കേരളം", "UNICODE", "ISO15919")
'kēraḷaṁ'
>>> sorted(["മല", "കടൽ", "അമ്മ"], key=sort_key)
['അമ്മ', 'കടൽ', 'മല']
"""
from __future__ import annotations

import codecs
import os
import sys
from typing import IO, Any, Dict, List, NamedTuple, Optional, Tuple, Union

from . import _koriva

__all__ = [
    "Format", "Lost", "Option", "Stream", "compare", "convert", "convert_file", "formats", "options", "sort_key",
    "__version__",
]

__version__: str = _koriva.version

Text = Union[str, bytes]
PathOrFile = Union[str, "os.PathLike[str]", IO[bytes]]

_UTF16 = "utf-16-le" if sys.byteorder == "little" else "utf-16-be"
_PIECE = 64 * 1024


class Format(NamedTuple):
    """A format as the library lists it."""

    name: str                #: canonical name, as TvrConvert takes it ("UNICODE")
    aliases: Tuple[str, ...]  #: other accepted names
    unit_bytes: int          #: 2 for the UTF-16 formats, 1 for the byte formats
    readable: bool           #: can be converted from
    writable: bool           #: can be converted to
    comparable: bool         #: can be compared and given a sort key
    text_form: str           #: how the koriva tool reads and writes it
    description: str         #: one line
    python_type: type        #: str or bytes: what texts of the format are in Python


class Option(NamedTuple):
    """An option that conversions take, as the library lists it."""

    name: str               #: keyword argument ("nemeth")
    key: str                #: the library's key ("TVR_KEY_NEMETH")
    values: Tuple[str, ...]  #: the values it takes, default first
    description: str        #: one line


class Lost(NamedTuple):
    """Characters that a stream could not carry so far."""

    count: int                   #: how many
    first_offset: Optional[int]  #: the first one's offset in input units (bytes, or UTF-16 units)
    first_char: Optional[str]    #: the first one ("\\ufffd" for ill-formed UTF-8)


def _load_formats() -> Dict[str, Format]:
    table = {}
    for name, aliases, unit, readable, writable, comparable, text_form, description in _koriva.formats():
        python_type = bytes if unit == 1 and text_form == "bytes" else str
        table[name] = Format(name, tuple(aliases.split()), unit, readable, writable, comparable, text_form,
                             description, python_type)
    return table


def _load_options() -> Dict[str, Option]:
    table = {}
    for key, values, description in _koriva.options():
        name = key[len("TVR_KEY_"):].lower() if key.startswith("TVR_KEY_") else key.lower()
        table[name] = Option(name, key, tuple(values.split()), description)
    return table


_FORMATS = _load_formats()
_OPTIONS = _load_options()


def formats() -> List[Format]:
    """The formats, in the library's order."""
    return list(_FORMATS.values())


def options() -> List[Option]:
    """The options that :func:`convert`, :class:`Stream` and :func:`convert_file` take by name."""
    return list(_OPTIONS.values())


# role: (the Format field that allows it, the word for the message)
_ROLES = {"read": ("readable", "read"), "write": ("writable", "written"), "compare": ("comparable", "compared")}


def _format(name: str, role: str) -> Format:
    """The format a name or alias denotes, checked for `role` ("read", "write" or "compare")."""
    if not isinstance(name, str):
        raise TypeError("a format name is a str, not %s" % type(name).__name__)
    able, done = _ROLES[role]
    valid = ", ".join(f.name for f in _FORMATS.values() if getattr(f, able))
    canonical = _koriva.format_name(name)
    if canonical is None:
        raise ValueError("unknown format %r; formats that can be %s: %s" % (name, done, valid))
    f = _FORMATS[canonical]
    if not getattr(f, able):
        raise ValueError("%s cannot be %s; formats that can: %s" % (canonical, done, valid))
    return f


def _option_pairs(given: Dict[str, Any]) -> List[Tuple[str, str]]:
    """(key, value) pairs for the library from keyword options."""
    pairs = []
    for name, value in given.items():
        option = _OPTIONS.get(name.lower())
        if option is None:
            raise ValueError("unknown option %r; options: %s" % (name, ", ".join(_OPTIONS)))
        if isinstance(value, bool):
            text = "TRUE" if value else "FALSE"
        elif isinstance(value, str):
            text = value
        else:
            raise TypeError("option %s takes a str or a bool, not %s" % (name, type(value).__name__))
        if text.upper() not in (v.upper() for v in option.values):
            raise ValueError("option %s takes %s, not %r" % (name, ", ".join(option.values), value))
        pairs.append((option.key, text))
    return pairs


def _units(text: Text, f: Format) -> bytes:
    """The raw units of a text in format `f`."""
    if f.unit_bytes == 2:
        if not isinstance(text, str):
            raise TypeError("a %s text is a str, not %s" % (f.name, type(text).__name__))
        return text.encode(_UTF16, "surrogatepass")
    if isinstance(text, str):
        if f.python_type is bytes:
            raise TypeError("a %s text is bytes, not str" % f.name)
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return text
    raise TypeError("a %s text is %s, not %s" % (f.name, f.python_type.__name__, type(text).__name__))


def _decoder(f: Format) -> Any:
    """An incremental decoder from the raw units of `f` to its Python type."""
    if f.unit_bytes == 2:
        return codecs.getincrementaldecoder(_UTF16)("surrogatepass")
    if f.python_type is str:
        return codecs.getincrementaldecoder("utf-8")("surrogateescape")
    return None


def _text(units: bytes, f: Format) -> Text:
    if f.unit_bytes == 2:
        return units.decode(_UTF16, "surrogatepass")
    if f.python_type is str:
        return units.decode("utf-8", "surrogateescape")
    return units


def convert(text: Text, from_: str, to: str, **options: Union[bool, str]) -> Text:
    """Converts a whole text from format `from_` to format `to`.

    `text` is a str, or bytes for ANSI, ISO15919_ANSI and TVRCODE (bytes are
    also taken for the other 8-bit formats); the result is of the type of
    `to`.  Options by name: ``nemeth=True``, ``language="MARATHI"`` (see
    :func:`options`).  Raises ValueError for an unknown format or option, a
    value an option does not take, or a text holding a zero unit.

    >>> convert("malayALaM", "MALTRANS", "UTF-8")
    'മലയാളം'
    >>> convert("12", "MALTRANS", "BRAILLE", nemeth=True)
    '#12'
    """
    src, dst = _format(from_, "read"), _format(to, "write")
    units = _units(text, src)
    return _text(_koriva.convert(src.name, dst.name, _option_pairs(options), units), dst)


def compare(a: Text, b: Text, format: str = "UNICODE") -> int:
    """-1, 0 or 1 as `a` sorts before, with or after `b` in Malayalam order.

    Both texts are in `format`, one of the comparable formats.

    >>> compare("ka", "kha", "MALTRANS")
    -1
    """
    f = _format(format, "compare")
    return _koriva.compare(_units(a, f), f.name, _units(b, f), f.name)


def sort_key(text: Text, format: str = "UNICODE") -> bytes:
    """The sort key of a text: keys order as :func:`compare` orders texts.

    >>> sort_key("ക") < sort_key("ഖ")
    True
    """
    f = _format(format, "compare")
    return _koriva.sort_key(_units(text, f), f.name)


class Stream:
    """Converts a text that arrives in pieces.

    :meth:`feed` takes a piece and returns the output that no later piece can
    change; :meth:`finish` ends the text and returns the rest, after which
    the stream takes a new text.  The pieces' outputs joined equal
    :func:`convert` of the whole text, however it was cut.  Pieces are str
    for the UTF-16 formats, bytes for ANSI, ISO15919_ANSI and TVRCODE, and
    bytes or str (sent as UTF-8) for the other formats; outputs are of the
    type of `to`.  A stream is used by one thread at a time.

    >>> s = Stream("MALTRANS", "UNICODE")
    >>> s.feed("malay") + s.feed("ALaM") + s.finish()
    'മലയാളം'
    """

    def __init__(self, from_: str, to: str, **options: Union[bool, str]) -> None:
        self._from = _format(from_, "read")
        self._to = _format(to, "write")
        self._stream = _koriva.Stream(self._from.name, self._to.name, _option_pairs(options))
        self._decoder = _decoder(self._to)

    @property
    def from_(self) -> str:
        """The input format's canonical name."""
        return self._from.name

    @property
    def to(self) -> str:
        """The output format's canonical name."""
        return self._to.name

    def _out(self, units: bytes, final: bool = False) -> Text:
        if self._decoder is None:
            return units
        return self._decoder.decode(units, final)

    def feed(self, piece: Text) -> Text:
        """Converts a piece of the text; returns the output that is final so far."""
        return self._out(self._stream.convert(_units(piece, self._from), False))

    def finish(self) -> Text:
        """Ends the text; returns the rest of its output.  The stream is then ready for a new text."""
        out = self._out(self._stream.convert(b"", True), True)
        if self._decoder is not None:
            self._decoder.reset()
        return out

    def reset(self) -> None:
        """Forgets the text in progress and the loss count; options are kept."""
        self._stream.reset()
        if self._decoder is not None:
            self._decoder.reset()

    @property
    def lost(self) -> Lost:
        """Characters lost since the stream was opened or reset (see :class:`Lost`)."""
        count, first_offset, first_char = self._stream.lost()
        return Lost(count, first_offset, None if first_char is None else chr(first_char))


def _open(file: PathOrFile, mode: str) -> Tuple[IO[bytes], bool]:
    if isinstance(file, (str, bytes, os.PathLike)):
        return open(file, mode), True
    return file, False


def convert_file(src: PathOrFile, dst: PathOrFile, from_: str, to: str, **options: Union[bool, str]) -> Lost:
    """Converts file `src` into file `dst` in pieces of 64 KiB (memory stays bounded).

    `src` and `dst` are paths or binary files.  Files hold what the koriva
    tool reads and writes: bytes for the 8-bit formats, UTF-8 for the
    UTF-16 formats (UNICODE, COLLCODE, ISO15919), where bytes that are not
    UTF-8 are read as U+FFFD, as the tool reads them.  Returns what the
    conversion lost (offsets in input units: bytes, or UTF-16 units).
    """
    source, target = _format(from_, "read"), _format(to, "write")
    stream = _koriva.Stream(source.name, target.name, _option_pairs(options))
    reader = codecs.getincrementaldecoder("utf-8")("replace") if source.unit_bytes == 2 else None
    writer = codecs.getincrementaldecoder(_UTF16)("surrogatepass") if target.unit_bytes == 2 else None

    def units_in(data: bytes, final: bool) -> bytes:
        return reader.decode(data, final).encode(_UTF16, "surrogatepass") if reader else data

    def bytes_out(units: bytes, final: bool) -> bytes:
        return writer.decode(units, final).encode("utf-8", "surrogatepass") if writer else units

    fin, close_in = _open(src, "rb")
    try:
        fout, close_out = _open(dst, "wb")
        try:
            while True:
                data = fin.read(_PIECE)
                if not data:
                    break
                fout.write(bytes_out(stream.convert(units_in(data, False), False), False))
            fout.write(bytes_out(stream.convert(units_in(b"", True), True), True))
        finally:
            if close_out:
                fout.close()
    finally:
        if close_in:
            fin.close()
    count, first_offset, first_char = stream.lost()
    return Lost(count, first_offset, None if first_char is None else chr(first_char))
