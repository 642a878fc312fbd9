#!/usr/bin/env bash
# The benchmark: builds the library, tool and koriva_bench (Release, ICU as
# the reference), makes the corpus and word list, adds the ml_IN locale for
# GNU sort, runs the bench and writes its figures to
# bench/results.json (the table goes to standard output).  Run as root on
# Debian 12; the one argument is the number of runs per figure (default 7).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
repeats=${1:-7}
jobs=${JOBS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}

packages=(cmake ninja-build g++ python3 hunspell-ml libicu-dev pkgconf locales)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
# GNU sort in Malayalam order is one of the figures beside koriva sort: the
# ml_IN locale is compiled into the build directory (the system's locales
# are left as they are) and found through LOCPATH.
mkdir -p build-bench/locale
if [ ! -d build-bench/locale/ml_IN.UTF-8 ]; then
  localedef -i ml_IN -f UTF-8 build-bench/locale/ml_IN.UTF-8 ||
    echo "bench.sh: could not make the ml_IN locale; GNU sort in ml_IN is left out" >&2
fi
export LOCPATH="$root/build-bench/locale"

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVR_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$jobs" --target koriva koriva_bench
mkdir -p build-data
python3 tools/make_corpus.py build-data/corpus.txt >/dev/null
build-bench/bench/koriva_bench build-data/corpus.txt "$repeats" build-data/corpus-words.txt build-bench/koriva \
  --json bench/results.json
