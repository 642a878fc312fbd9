#!/usr/bin/env bash
# The whole test suite: installs every package it needs, builds the native
# library, tool and tests (plain and with sanitizers) and both Windows DLLs,
# then runs everything natively and under Wine.  Exits non-zero on any
# failure.  Run as root on Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))

step() { printf '\n==== %s ====\n' "$*"; }

step "packages"
packages=(cmake ninja-build g++ python3 googletest libgtest-dev hunspell-ml clang libclang-rt-14-dev
          pkgconf dpkg-dev file gettext iso-codes eyes17-manuals-ml
          emscripten chromium fonts-smc-manjari groff-base time
          python3-pip python3-setuptools python3-dev python3-venv python3-pytest python3-distributed sqlite3 libsqlite3-dev
          libicu-dev)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
scripts/windows.sh deps
scripts/web.sh deps

step "word list from hunspell-ml"
mkdir -p build-data
python3 tools/make_corpus.py build-data/corpus.txt
export TVR_WORDLIST="$root/build-data/corpus-words.txt"
export TVR_CORPUS="$root/build-data/corpus.txt"

step "native build and tests"
# Everything on explicitly: scripts/koriva may have configured build/ without
# the tests, or before the SQLite headers were installed.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_BUILD_TESTS=ON -DTVR_BUILD_BENCH=ON \
  -DTVR_BUILD_TOOLS=ON -DTVR_BUILD_SQLITE=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure)

step "benchmark, once on a 200 KB slice (proves it runs; no figure is checked)"
build/bench/koriva_bench --smoke --json build/bench-smoke.json "$TVR_CORPUS" 1 "$TVR_WORDLIST" build/koriva \
  >build/bench-smoke.txt || { cat build/bench-smoke.txt; exit 1; }
python3 -m json.tool build/bench-smoke.json >/dev/null
grep -c '"section"' build/bench-smoke.json | sed 's/$/ figures written/'

step "what each format keeps of the word list and of real text (figures, not asserted)"
# Real text: the installed Malayalam translations and manuals (iso-codes and
# the Eyes17 manual here; with libreoffice-l10n-ml installed, the text the
# README's figures were measured on).
python3 tools/make_realtext.py build-data/realtext.txt
build/tools/roundtrip_report build-data/corpus-words.txt build-data/realtext.txt

step "the installed library: a prefix, pkg-config, the CMake package, the Debian package"
tests/install/install_test.sh build --system

step "Python package in a throwaway venv: pytest, SQLite through Python, the dask cluster, README examples"
# Debian's Python (not one found first on PATH): python3-distributed and
# python3-pytest are installed for it.  The SQLite shell test ran with ctest.
pyroot=$(mktemp -d)
/usr/bin/python3 -m venv --system-site-packages "$pyroot/venv"
KORIVA_BUILD_JOBS=$jobs "$pyroot/venv/bin/python" -m pip install --no-build-isolation --quiet ./python
# From a folder outside the tree, so that python/koriva does not shadow the installed package.
(cd "$pyroot" && TVR_BUILD="$root/build" "$pyroot/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests")
rm -rf "$pyroot"

step "browser page: WebAssembly build, tests in headless Chromium"
scripts/web.sh test

step "native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVR_SANITIZE=ON -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j"$jobs" --output-on-failure)

step "thread tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVR_TSAN=ON -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target tvr_tests tvr_koriva
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/tvr_tests --gtest_filter='Threads.*:Lifetime.*:Convert.ConcurrentCallersGetTheirOwnResults'

step "fuzzing every format pair (libFuzzer, ASan+UBSan): whole texts 60 s, streams 60 s"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTVR_FUZZ=ON -DTVR_BUILD_TESTS=OFF -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_convert fuzz_stream
# A fixed seed, so that a run can be repeated; crashes are written to build-fuzz/.
for target in fuzz_convert fuzz_stream; do
  mkdir -p "build-fuzz/corpus-$target"
  build-fuzz/tests/fuzz/$target -seed=20261222 -max_total_time=60 -max_len=512 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "build-fuzz/corpus-$target" 2>&1 | tail -n 6
done

step "Windows DLLs (i686, x86_64) and tests under Wine"
scripts/windows.sh build
scripts/windows.sh test

step "all tests passed"
