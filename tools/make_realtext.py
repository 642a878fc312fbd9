#!/usr/bin/env python3
"""Build a corpus of real Malayalam running text from Debian's Malayalam translations and manuals.

Reads the compiled message catalogues (.mo) of the Malayalam locale that are
installed on this machine: /usr/share/locale/ml/LC_MESSAGES/*.mo (iso-codes,
GTK, GLib and whatever else is installed) and LibreOffice's
/usr/lib/libreoffice/program/resource/ml/LC_MESSAGES/*.mo (Debian package
libreoffice-l10n-ml), then the Malayalam manuals in EPUB form
(/usr/share/doc/eyes17/ml/eyes17.epub, package eyes17-manuals-ml).  Each
catalogue is decoded with gettext's msgunfmt; every translation (msgstr, all
plural forms; not the header) is cut at its line breaks.  A manual's chapters
are read in the order of its spine, one line per paragraph, heading, list
item or table cell.  Each line is stripped of surrounding white space (runs of
white space inside a manual's paragraph become one space), and the lines that
hold a Malayalam letter are kept, each once, in the order of the sources'
paths and of their own order.  Nothing else is rewritten: accelerator marks,
format directives and Latin words stay as the translators wrote them.

The same catalogues give the same bytes on every machine.  A manifest beside
the text (OUT with .sources) names every catalogue, its Debian package and
version and the lines it gave, so that a figure measured on the text can be
traced to what was installed.

Usage: make_realtext.py [OUT] [--packages PKG ...] [--dir DIR ...] [--epub FILE ...]
  --packages  only the sources of these Debian packages (for example
              iso-codes, which is small and always installable)
This script installs nothing (apt-get install gettext iso-codes
eyes17-manuals-ml libreoffice-l10n-ml for the full text).
"""
import argparse
import glob
import hashlib
import html.parser
import os
import posixpath
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

DEFAULT_DIRS = [
    "/usr/share/locale/ml/LC_MESSAGES",
    "/usr/lib/libreoffice/program/resource/ml/LC_MESSAGES",
]
DEFAULT_EPUBS = ["/usr/share/doc/eyes17/ml/eyes17.epub"]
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


# Elements that end a line of a manual's text.
BLOCKS = {"p", "div", "br", "li", "dt", "dd", "h1", "h2", "h3", "h4", "h5", "h6", "tr", "td", "th", "pre",
          "title", "caption", "figcaption", "blockquote"}


class BlockText(html.parser.HTMLParser):
    """The text of an XHTML chapter, a line break at every block element."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.hidden = [], 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.hidden += 1
        if tag in BLOCKS:
            self.parts.append("\n")

    def handle_endtag(self, tag):
        if tag in ("script", "style"):
            self.hidden -= 1
        if tag in BLOCKS:
            self.parts.append("\n")

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


def epub_lines(path):
    """The lines of an EPUB's chapters, in the order of its spine, white space runs made one space."""
    ns = {"c": "urn:oasis:names:tc:opendocument:xmlns:container", "o": "http://www.idpf.org/2007/opf"}
    with zipfile.ZipFile(path) as z:
        container = ElementTree.fromstring(z.read("META-INF/container.xml"))
        opf_path = container.find(".//c:rootfile", ns).get("full-path")
        opf = ElementTree.fromstring(z.read(opf_path))
        hrefs = {item.get("id"): item.get("href") for item in opf.iterfind(".//o:manifest/o:item", ns)}
        for ref in opf.iterfind(".//o:spine/o:itemref", ns):
            chapter = posixpath.normpath(posixpath.join(posixpath.dirname(opf_path), hrefs[ref.get("idref")]))
            parser = BlockText()
            parser.feed(z.read(chapter).decode("utf-8"))
            parser.close()
            for line in "".join(parser.parts).split("\n"):
                yield " ".join(line.split())


def catalogue_lines(path):
    """The lines of a message catalogue's translations."""
    r = subprocess.run(["msgunfmt", "--no-wrap", path], capture_output=True)
    if r.returncode != 0:
        sys.exit(f"make_realtext: msgunfmt failed on {path}: {r.stderr.decode(errors='replace').strip()}")
    for text in translations(r.stdout.decode("utf-8")):
        yield from text.split("\n")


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


def sources(dirs, epubs, packages):
    """(path, package, version, lines) of the catalogues, then the manuals, that exist."""
    paths = sorted(p for d in dirs for p in glob.glob(os.path.join(d, "*.mo")))
    books = [p for p in epubs if os.path.exists(p)]
    owned = owners(paths + books)
    found = [(p, *owned[p], catalogue_lines) for p in paths] + [(p, *owned[p], epub_lines) for p in books]
    return [s for s in found if packages is None or s[1] in packages]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out", nargs="?", default=DEFAULT_OUT, help="text file (default %(default)s)")
    ap.add_argument("--packages", nargs="+", help="only the sources of these Debian packages")
    ap.add_argument("--dir", action="append", dest="dirs", help="catalogue directory (default: the two above)")
    ap.add_argument("--epub", action="append", dest="epubs", help="manual in EPUB form (default: the one above)")
    args = ap.parse_args()

    if shutil.which("msgunfmt") is None:
        sys.exit("make_realtext: msgunfmt not found (install the Debian package gettext)")
    chosen = sources(args.dirs or DEFAULT_DIRS, args.epubs or DEFAULT_EPUBS,
                     set(args.packages) if args.packages else None)
    if args.packages:
        missing = set(args.packages) - {package for _, package, _, _ in chosen}
        if missing:
            sys.exit(f"make_realtext: no Malayalam text of {' '.join(sorted(missing))} installed")
    if not chosen:
        sys.exit("make_realtext: no Malayalam text installed "
                 "(apt-get install iso-codes eyes17-manuals-ml libreoffice-l10n-ml)")

    seen, lines, manifest = set(), [], []
    for path, package, version, read in chosen:
        added = 0
        for line in read(path):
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
    print(f"realtext {args.out}: {len(lines)} lines, {words} words from {len(chosen)} sources, "
          f"sha256 {hashlib.sha256(data).hexdigest()}")


if __name__ == "__main__":
    main()
