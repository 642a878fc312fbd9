#!/usr/bin/env python3
"""Print the figures of a koriva_bench JSON file as the Markdown tables of the README.

Usage: readme_table.py [bench/results.json]
"""
import json
import sys


def cell(f, unit_scale=1.0, digits=0):
    if f is None or not f.get("mb_per_s", f.get("ops_per_s")):
        return "–"
    v = f.get("mb_per_s", f.get("ops_per_s")) / unit_scale
    text = f"{v:.{digits if v >= 10 else max(digits, 1)}f}"
    if f.get("ratio") is not None:
        r = f["ratio"]
        text += f" ({r:.2f})" if r >= 0.01 else f" ({r:.4f})"
    return text


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(out)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "bench/results.json"
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    m, figures = data["machine"], data["figures"]

    def find(section, name=None, pair=None, mode=None):
        for f in figures:
            if f["section"] == section and name in (None, f["name"]) and pair in (None, f["pair"]) \
                    and mode in (None, f["mode"]):
                return f
        return None

    def ordered(section, key):
        seen = []
        for f in figures:
            if section in (None, f["section"]) and key(f) not in seen:
                seen.append(key(f))
        return seen

    print(f"Machine: {m['cpu']}, {m['cores']} cores (shared), {m['compiler']}, {m['build_type']}; "
          f"ICU {m['icu_version'] or 'absent'}; corpus {m['corpus_bytes']:,} bytes of UTF-8, "
          f"{m['words']:,} words; best of {m['repeats']} runs.\n")

    print(table(["Reference", "Does", "MB/s (× ICU transcoding)"],
                [[f["name"], f["pair"], cell(f)] for f in figures if f["section"] == "reference"]))
    print()
    rows = []
    for pair in ordered("convert", lambda f: f["pair"]):
        rows.append([f"`{pair}`", cell(find("convert", "TvrConvert", pair, "whole")),
                     cell(find("convert", "TvrConvert", pair, "per line")),
                     cell(find("convert", "koriva stream", pair, "stream 64 KiB"))])
    print(table(["Pair", "TvrConvert, whole text", "TvrConvert, per line", "stream, 64 KiB pieces"], rows))
    print()
    threads = ordered("threads", lambda f: f["mode"])
    rows = [[f"{name} `{pair}`"] + [cell(find("threads", name, pair, t)) for t in threads]
            for name, pair in ordered("threads", lambda f: (f["name"], f["pair"]))]
    print(table(["Threads, aggregate MB/s (× 1 thread)"] + threads, rows))
    print()
    rows = [[f["name"], f["pair"], f["mode"], cell(f, 1e6, 2)] for f in figures if f["section"] == "compare"]
    print(table(["Comparison", "Operands", "Of", "million per second (× ICU ucol_strcoll)"], rows))
    print()
    rows = [[f["name"], f.get("note", ""), cell(f, 1, 1)] for f in figures if f["section"] == "sort"]
    print(table(["Sort of the word list", "Time", "MB/s (× GNU sort, LC_ALL=C)"], rows))
    print()
    rows = []
    for name, pair in ordered("linearity", lambda f: (f["name"], f["pair"])):
        rows.append([name, f"`{pair}`", cell(find("linearity", name, pair, "whole")),
                     cell(find("linearity", name, pair, "stream 64 KiB"))])
    print(table(["Input", "Pair", "whole: MB/s (× corpus)", "stream: MB/s (× corpus)"], rows))
    print()
    rows = [[f["name"], f["pair"], f"{f['ms']:.2f}"] for f in figures if f["section"] == "load" and "ms" in f]
    if rows:
        print(table(["Library load", "Builds", "ms (best of runs)"], rows))
        print()
    rows = []
    for section in ordered(None, lambda f: f["section"]):
        goals = {}
        for f in figures:
            if f["section"] == section and "goal" in f:
                goals.setdefault(f["goal_text"], []).append(f["meets_goal"])
        for text, met in goals.items():
            rows.append([section, text, f"{sum(met)} of {len(met)}"])
    print(table(["Goals", "Each figure at least", "Met"], rows))


if __name__ == "__main__":
    main()
