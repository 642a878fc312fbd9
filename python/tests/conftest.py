"""Shared fixtures: the corpus and word list (TVR_CORPUS, TVR_WORDLIST), the
koriva tool (TVR_KORIVA, default build/koriva) and the native shared library
(TVR_LIBRARY, default build/libtvr_koriva.so) as reference implementations.
A missing one fails the test that needs it, naming what is missing."""
import ctypes
import os
import subprocess

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _path(variable, default):
    path = os.environ.get(variable, os.path.join(ROOT, default))
    if not os.path.exists(path):
        pytest.fail("%s not found (set %s; scripts/test.sh builds and makes everything)" % (path, variable))
    return path


@pytest.fixture(scope="session")
def corpus_lines():
    with open(_path("TVR_CORPUS", "build-data/corpus.txt"), encoding="utf-8") as f:
        return f.read().splitlines()


@pytest.fixture(scope="session")
def words():
    with open(_path("TVR_WORDLIST", "build-data/corpus-words.txt"), encoding="utf-8") as f:
        return f.read().splitlines()


@pytest.fixture(scope="session")
def tool():
    """Runs the koriva tool: tool(args..., input=bytes) -> stdout bytes."""
    koriva = _path("TVR_KORIVA", "build/koriva")

    def run(*args, input=b""):
        return subprocess.run([koriva, *args], input=input, stdout=subprocess.PIPE, check=True).stdout

    return run


class Native:
    """TvrConvert and TvrSetProperty of the shared library, through ctypes."""

    UTF16 = {"UNICODE", "COLLCODE", "ISO15919"}

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.TvrConvert.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p,
                                        ctypes.c_int32]
        self.lib.TvrConvert.restype = ctypes.c_int32
        self.lib.TvrSetProperty.argtypes = [ctypes.c_char_p, ctypes.c_char_p]

    def convert(self, units, from_, to):
        """Raw units in, raw units out (UTF-16 units in host order as bytes)."""
        unit_in, unit_out = (2 if from_ in self.UTF16 else 1), (2 if to in self.UTF16 else 1)
        source = ctypes.create_string_buffer(bytes(units) + b"\0" * unit_in)
        capacity = self.lib.TvrConvert(source, from_.encode(), None, to.encode(), 0)
        target = ctypes.create_string_buffer(capacity * unit_out)
        n = self.lib.TvrConvert(source, from_.encode(), target, to.encode(), capacity)
        assert n > 0 or not units, "TvrConvert failed"
        return target.raw[: n * unit_out]

    def set(self, key, value):
        self.lib.TvrSetProperty(key.encode(), value.encode())


@pytest.fixture(scope="session")
def native():
    return Native(_path("TVR_LIBRARY", "build/libtvr_koriva.so"))


def chunks(lines, lines_per_chunk):
    """The lines joined into texts of `lines_per_chunk` lines each."""
    return ["\n".join(lines[i:i + lines_per_chunk]) + "\n" for i in range(0, len(lines), lines_per_chunk)]
