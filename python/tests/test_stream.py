"""koriva.Stream and koriva.convert_file: any cut of a text gives what
convert gives for the whole; files match the koriva tool's output."""
import io
import random
import threading
import tracemalloc

import pytest

import koriva
from conftest import chunks

PAIRS = [("UNICODE", "MALTRANS"), ("MALTRANS", "UNICODE"), ("UTF-8", "ANSI"), ("ANSI", "ISO15919"),
         ("UNICODE", "BRAILLE"), ("TVRCODE", "UTF-8"), ("ISO15919_UTF_8", "COLLCODE"), ("MALTRANS", "TVRCODE")]


def random_cuts(text, rng, most):
    """`text` cut into pieces of 0 to `most` units."""
    pieces, i = [], 0
    while i < len(text):
        n = rng.randint(0, most)
        pieces.append(text[i:i + n])
        i += n
    return pieces


@pytest.mark.parametrize("from_, to", PAIRS)
def test_stream_on_random_cuts_equals_convert(corpus_lines, from_, to):
    rng = random.Random(from_ + to)
    stream = koriva.Stream(from_, to)
    for text in chunks(corpus_lines[:1200], 300):
        text = koriva.convert(text, "UNICODE", from_)
        for most in (1, 7, 4096):
            cut = text[:3000] if most == 1 else text
            whole = koriva.convert(cut, from_, to)
            out = [stream.feed(piece) for piece in random_cuts(cut, rng, most)]
            out.append(stream.finish())
            assert type(out[0]) is type(whole) and out[0][:0].join(out) == whole, (from_, to, most)


def test_utf8_bytes_cut_inside_a_character_and_str_pieces():
    text = "കേരളം മലയാളം\n"
    raw = text.encode("utf-8")
    stream = koriva.Stream("UTF-8", "MALTRANS")
    assert "".join([stream.feed(raw[i:i + 1]) for i in range(len(raw))] + [stream.finish()]) == \
        koriva.convert(text, "UTF-8", "MALTRANS")
    stream = koriva.Stream("MALTRANS", "UTF-8")
    out = "".join([stream.feed("malayALaM"[i:i + 2]) for i in range(0, 9, 2)] + [stream.finish()])
    assert out == "മലയാളം"


def test_a_stream_takes_a_new_text_after_finish_or_reset_and_keeps_options():
    stream = koriva.Stream("MALTRANS", "BRAILLE", nemeth=True)
    assert stream.feed("12") + stream.finish() == koriva.convert("12", "MALTRANS", "BRAILLE", nemeth=True)
    stream.feed("ka kha ")
    stream.reset()
    assert stream.feed("12") + stream.finish() == "#12"
    assert (stream.from_, stream.to) == ("MALTRANS", "BRAILLE")


def test_errors_on_a_stream():
    stream = koriva.Stream("MALTRANS", "UNICODE")
    with pytest.raises(ValueError, match="zero unit"):
        stream.feed("ka\0")
    assert stream.feed("kha") + stream.finish() == "ഖ"
    with pytest.raises(TypeError, match="bytes"):
        koriva.Stream("ANSI", "UNICODE").feed("ka")
    with pytest.raises(TypeError, match="str"):
        koriva.Stream("UNICODE", "ANSI").feed(b"ka")


def test_a_stream_used_by_two_threads_at_once_refuses_the_second():
    stream = koriva.Stream("UNICODE", "MALTRANS")
    text = "കേരളം " * 200000
    errors, done = [], threading.Event()

    def other():
        while not done.is_set():
            try:
                stream.feed("ക")
            except RuntimeError as e:
                errors.append(str(e))
                return

    worker = threading.Thread(target=other)
    worker.start()
    for _ in range(50):
        if errors:
            break
        try:
            stream.feed(text)
        except RuntimeError as e:
            errors.append(str(e))
            break
    done.set()
    worker.join()
    assert errors and "in use by another thread" in errors[0]


def test_lost_reports_the_first_character_a_stream_could_not_carry():
    stream = koriva.Stream("UTF-8", "UNICODE")
    assert stream.lost == koriva.Lost(0, None, None)
    stream.feed(b"\xe0\xb4\x95ab\xff")
    stream.finish()
    assert stream.lost == koriva.Lost(1, 5, "\ufffd")
    stream.reset()
    assert stream.lost.count == 0


@pytest.mark.parametrize("from_, to", [("UNICODE", "MALTRANS"), ("UTF-8", "ISO15919"), ("UNICODE", "ANSI"),
                                       ("MALTRANS", "COLLCODE")])
def test_convert_file_matches_the_tool(corpus_lines, tool, tmp_path, from_, to):
    text = "\n".join(corpus_lines[:3000]) + "\n"
    src = tmp_path / "in"
    src.write_bytes(tool("convert", "--from", "UNICODE", "--to", from_, input=text.encode("utf-8")))
    koriva.convert_file(src, tmp_path / "out", from_, to)
    assert (tmp_path / "out").read_bytes() == tool("convert", "--from", from_, "--to", to, input=src.read_bytes())
    # Binary file objects work as paths do.
    target = io.BytesIO()
    with open(src, "rb") as f:
        koriva.convert_file(f, target, from_, to)
    assert target.getvalue() == (tmp_path / "out").read_bytes()


def test_convert_file_holds_no_more_than_a_few_pieces_of_the_file(corpus_lines, tmp_path):
    src = tmp_path / "big.txt"
    src.write_text("\n".join(corpus_lines) + "\n", encoding="utf-8")
    assert src.stat().st_size > 4 * 1024 * 1024
    tracemalloc.start()
    try:
        koriva.convert_file(src, tmp_path / "big.maltrans", "UNICODE", "MALTRANS")
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < 2 * 1024 * 1024, peak
