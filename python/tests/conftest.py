"""Shared fixtures: the corpus and word list (TVR_CORPUS, TVR_WORDLIST,
default build-data/), and from the build (TVR_BUILD, default build/) the
koriva tool (TVR_KORIVA) and the native shared library (TVR_LIBRARY) as
reference implementations and the SQLite extension (TVR_SQLITE_EXTENSION).
A missing one fails the test that needs it, naming what is missing."""
import ctypes
import os
import subprocess

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("TVR_BUILD", os.path.join(ROOT, "build"))


def required(variable, default):
    """The path that environment `variable` names, else `default`; fails the test when it does not exist."""
    path = os.environ.get(variable, default)
    if not os.path.exists(path):
        pytest.fail("%s not found (set %s; scripts/test.sh builds and makes everything)" % (path, variable))
    return path


def corpus_path():
    return required("TVR_CORPUS", os.path.join(ROOT, "build-data", "corpus.txt"))


def koriva_path():
    return required("TVR_KORIVA", os.path.join(BUILD, "koriva"))


@pytest.fixture(scope="session")
def corpus_lines():
    with open(corpus_path(), encoding="utf-8") as f:
        return f.read().splitlines()


@pytest.fixture(scope="session")
def words():
    with open(required("TVR_WORDLIST", os.path.join(ROOT, "build-data", "corpus-words.txt")), encoding="utf-8") as f:
        return f.read().splitlines()


@pytest.fixture(scope="session")
def tool():
    """Runs the koriva tool: tool(args..., input=bytes) -> stdout bytes."""
    koriva = koriva_path()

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
    return Native(required("TVR_LIBRARY", os.path.join(BUILD, "libtvr_koriva.so")))


@pytest.fixture(scope="session")
def sqlite_extension():
    return required("TVR_SQLITE_EXTENSION", os.path.join(BUILD, "sqlite", "tvr_koriva_sqlite.so"))


def chunks(lines, lines_per_chunk):
    """The lines joined into texts of `lines_per_chunk` lines each."""
    return ["\n".join(lines[i:i + lines_per_chunk]) + "\n" for i in range(0, len(lines), lines_per_chunk)]
