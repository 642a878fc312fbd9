"""koriva.sort_key orders as koriva.compare does, and as the tool sorts."""
import functools

import koriva


def sign(n):
    return (n > 0) - (n < 0)


def test_sort_key_order_equals_compare_order_on_word_list_neighbours(words):
    for a, b in zip(words, words[1:]):
        ka, kb = koriva.sort_key(a), koriva.sort_key(b)
        assert sign((ka > kb) - (ka < kb)) == koriva.compare(a, b), (a, b)


def test_sorted_by_sort_key_is_the_tools_sort(words, tool):
    by_key = sorted(words, key=koriva.sort_key)
    assert by_key == tool("sort", input="\n".join(words).encode("utf-8") + b"\n").decode("utf-8").splitlines()
    # and no neighbours of the result are out of order for compare.
    assert all(koriva.compare(a, b) <= 0 for a, b in zip(by_key, by_key[1:]))


def test_compare_and_sort_key_in_every_comparable_format(words):
    sample = words[::997]
    expected = sorted(sample, key=functools.cmp_to_key(koriva.compare))
    for f in koriva.formats():
        if not f.comparable:
            continue
        texts = [koriva.convert(w, "UNICODE", f.name) for w in sample]
        order = sorted(range(len(sample)), key=lambda i: koriva.sort_key(texts[i], f.name))
        assert [sample[i] for i in order] == expected, f.name
        assert koriva.compare(texts[0], texts[1], f.name) == koriva.compare(sample[0], sample[1])
