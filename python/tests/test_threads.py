"""Several threads converting at once get their own, right results."""
import threading

import koriva
from conftest import chunks

PAIRS = [("UNICODE", "MALTRANS"), ("UNICODE", "ISO15919"), ("UNICODE", "ANSI"), ("UNICODE", "BRAILLE")]


def test_threads_converting_at_once_get_the_results_of_one_thread(corpus_lines):
    texts = chunks(corpus_lines[:8000], 500)
    expected = {(t, p): koriva.convert(texts[t], *p) for t in range(len(texts)) for p in PAIRS}
    errors, start = [], threading.Barrier(8)

    def work(n):
        start.wait()
        try:
            for round_ in range(3):
                for t in range(len(texts)):
                    pair = PAIRS[(n + t + round_) % len(PAIRS)]
                    if pair[1] == "MALTRANS" and t % 2:
                        stream = koriva.Stream(*pair)
                        got = stream.feed(texts[t][:1000]) + stream.feed(texts[t][1000:]) + stream.finish()
                    else:
                        got = koriva.convert(texts[t], *pair)
                    if got != expected[t, pair]:
                        errors.append((n, t, pair))
                    if koriva.compare(texts[t], texts[t]) != 0 or koriva.sort_key(texts[t]) != koriva.sort_key(
                            texts[t]):
                        errors.append((n, t, "compare"))
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append((n, repr(e)))

    threads = [threading.Thread(target=work, args=(n,)) for n in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
