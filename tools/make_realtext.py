#!/usr/bin/env python3
"""Build a corpus of real Malayalam running text from Debian's Malayalam translations.

Reads the compiled message catalogues (.mo) of the Malayalam locale that are
installed on this machine: /usr/share/locale/ml/LC_MESSAGES/*.mo (iso-codes,
GTK, GLib and whatever else is installed) and LibreOffice's
/usr/lib/libreoffice/program/resource/ml/LC_MESSAGES/*.mo (Debian package
libreoffice-l10n-ml).  Each catalogue is decoded with gettext's msgunfmt; every
translation (msgstr, all plural forms; not the header) is cut at its line
breaks, each line stripped of surrounding white space, and the lines that hold
a Malayalam letter are kept, each once, in the order of the catalogues' paths
and of msgunfmt's output.  Nothing is added or rewritten: accelerator marks,
format directives and Latin words stay as the translators wrote them.

The same catalogues give the same bytes on every machine.  A manifest beside
the text (OUT with .sources) names every catalogue, its Debian package and
version and the lines it gave, so that a figure measured on the text can be
traced to what was installed.

Usage: make_realtext.py [OUT] [--packages PKG ...] [--dir DIR ...]
  --packages  only the catalogues of these Debian packages (for example
              iso-codes, which is small and always installable)
This script installs nothing (apt-get install iso-codes gettext
libreoffice-l10n-ml for the full text).
"""
import argparse
import glob
import hashlib
import os
import shutil
import subprocess
import sys

DEFAULT_DIRS = [
    "/usr/share/locale/ml/LC_MESSAGES",
    "/usr/lib/libreoffice/program/resource/ml/LC_MESSAGES",
]
DEFAULT_OUT = "build-data/realtext.txt"

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unquote(s):
    """The text of one quoted .po string ("..."), escapes resolved."""
    s = s.strip()
    if len(s) < 2 or s[0] != '"' or s[-1] != '"':
        raise ValueError(f"not a quoted string: {s!r}")
    out, i, body = [], 0, s[1:-1]
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            e = body[i + 1]
            if e in ESCAPES:
                out.append(ESCAPES[e])
                i += 2
                continue
            if e in "01234567":  # octal, as msgunfmt may write control bytes
                j = i + 1
                while j < len(body) and j < i + 4 and body[j] in "01234567":
                    j += 1
                out.append(chr(int(body[i + 1:j], 8)))
                i = j
                continue
        out.append(c)
        i += 1
    return "".join(out)


def translations(po_text):
    """The msgstr texts of a .po text, in order, the header's left out."""
    entries, msgid, current, field = [], None, None, None

    def close():
        if field is not None and field.startswith("msgstr") and msgid != "":
            entries.append("".join(current))

    for line in po_text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith('"'):
            if current is not None:
                current.append(unquote(line))
            continue
        keyword, _, rest = line.partition(" ")
        if field is not None:
            if field == "msgid":
                msgid = "".join(current)
            close()
        if keyword == "msgctxt":
            msgid = None
        field, current = keyword, [unquote(rest)]
    if field == "msgid":
        msgid = "".join(current)
    close()
    return entries


def has_malayalam_letter(s):
    return any("\u0d05" <= c <= "\u0d39" or "\u0d54" <= c <= "\u0d7f" for c in s)


def owners(paths):
    """{path: (package, version)} of the Debian packages that hold `paths` ('-' where unknown)."""
    found = {p: ("-", "-") for p in paths}
    if not paths or shutil.which("dpkg-query") is None:
        return found
    r = subprocess.run(["dpkg-query", "-S", *paths], capture_output=True, text=True)
    packages = {}
    for line in r.stdout.splitlines():
        package, _, path = line.partition(": ")
        if path in found:
            packages[path] = package.split(":", 1)[0].strip()
    versions = {}
    for package in sorted(set(packages.values())):
        v = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
        versions[package] = v.stdout.strip() or "-"
    for path, package in packages.items():
        found[path] = (package, versions[package])
    return found


def catalogues(dirs, packages):
    paths = sorted(p for d in dirs for p in glob.glob(os.path.join(d, "*.mo")))
    owned = owners(paths)
    return [(p, *owned[p]) for p in paths if packages is None or owned[p][0] in packages]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out", nargs="?", default=DEFAULT_OUT, help="text file (default %(default)s)")
    ap.add_argument("--packages", nargs="+", help="only the catalogues of these Debian packages")
    ap.add_argument("--dir", action="append", dest="dirs", help="catalogue directory (default: the two above)")
    args = ap.parse_args()

    if shutil.which("msgunfmt") is None:
        sys.exit("make_realtext: msgunfmt not found (install the Debian package gettext)")
    sources = catalogues(args.dirs or DEFAULT_DIRS, set(args.packages) if args.packages else None)
    if not sources:
        what = " of " + " ".join(args.packages) if args.packages else ""
        sys.exit(f"make_realtext: no Malayalam catalogues{what} installed (apt-get install iso-codes libreoffice-l10n-ml)")
    if args.packages:
        missing = set(args.packages) - {package for _, package, _ in sources}
        if missing:
            sys.exit(f"make_realtext: no Malayalam catalogues of {' '.join(sorted(missing))} installed")

    seen, lines, manifest = set(), [], []
    for path, package, version in sources:
        r = subprocess.run(["msgunfmt", "--no-wrap", path], capture_output=True)
        if r.returncode != 0:
            sys.exit(f"make_realtext: msgunfmt failed on {path}: {r.stderr.decode(errors='replace').strip()}")
        added = 0
        for text in translations(r.stdout.decode("utf-8")):
            for line in text.split("\n"):
                line = line.strip()
                if line and has_malayalam_letter(line) and line not in seen:
                    seen.add(line)
                    lines.append(line)
                    added += 1
        manifest.append(f"{path}\t{package}\t{version}\t{added}")

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    data = ("\n".join(lines) + "\n").encode("utf-8")
    with open(args.out, "wb") as f:
        f.write(data)
    with open(os.path.splitext(args.out)[0] + ".sources", "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    words = sum(len(line.split()) for line in lines)
    print(f"realtext {args.out}: {len(lines)} lines, {words} words from {len(sources)} catalogues, "
          f"sha256 {hashlib.sha256(data).hexdigest()}")


if __name__ == "__main__":
    main()
