#!/usr/bin/env bash
# The browser page: the library compiled to WebAssembly by emscripten, in one
# self-contained build-web/index.html (module, font, scripts inlined).
#
#   scripts/web.sh deps    install emscripten, chromium, the font and the test's node packages
#   scripts/web.sh build   build-web/index.html (and the font's licence beside it)
#   scripts/web.sh test    builds, then runs the browser tests (headless chromium; needs build/koriva)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=build-web
font=/usr/share/fonts/opentype/malayalam/Manjari-Regular.otf
font_copyright=/usr/share/doc/fonts-smc-manjari/copyright
# emscripten's optimiser needs Debian's node modules (acorn) when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

deps() {
  local packages=(emscripten chromium fonts-smc-manjari nodejs npm) missing=() p
  for p in "${packages[@]}"; do
    if [ "$p" = nodejs ] || [ "$p" = npm ]; then command -v "${p/nodejs/node}" >/dev/null && continue; fi
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
}

build() {
  for f in "$font" "$font_copyright"; do
    [ -f "$f" ] || { echo "web.sh: $f missing: install fonts-smc-manjari (scripts/web.sh deps)" >&2; exit 1; }
  done
  command -v emcmake >/dev/null || { echo "web.sh: emcmake missing: install emscripten (scripts/web.sh deps)" >&2; exit 1; }
  emcmake cmake -S web -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -Wno-dev >/dev/null 2>&1 ||
    emcmake cmake -S web -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -Wno-dev
  cmake --build "$out/wasm" -j"${JOBS:-4}"
  # The font's notice: Debian's copyright file, and the licence it names.
  { cat "$font_copyright"; printf '\n\n'; cat /usr/share/common-licenses/GPL-3; } > "$out/Manjari-LICENSE.txt"
  node web/bundle.mjs "$out/wasm/koriva.js" "$font" "$font_copyright" "$out/index.html"
}

test_page() {
  build >/dev/null  # up to date with the sources (a second or two when it is)
  [ -x build/koriva ] || { echo "web.sh: build/koriva missing: build the native tool first" >&2; exit 1; }
  [ -d tests/web/node_modules ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  node tests/web/page_test.mjs "$root/$out/index.html" "$root/build/koriva"
}

case "${1:-}" in
  deps) deps ;;
  build) build ;;
  test) test_page ;;
  *) echo "usage: scripts/web.sh deps|build|test" >&2; exit 2 ;;
esac
