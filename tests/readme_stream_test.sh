#!/bin/sh
# Runs the README's stream example (built from README.md): a clean
# conversion with no loss reported, then ill-formed UTF-8 reported.
set -eu
example=$1
out=$(printf 'കേരളം €\n' | "$example" UTF-8 MALTRANS 2>err.txt)
[ "$out" = 'kEraLaM #20AC;' ] || { echo "unexpected output: $out"; exit 1; }
[ ! -s err.txt ] || { echo "unexpected message: $(cat err.txt)"; exit 1; }
printf '\340\264\225\377' | "$example" UTF-8 MALTRANS >/dev/null 2>err.txt
grep -qx '1 characters lost, the first U+FFFD at byte 3' err.txt || { echo "unexpected message: $(cat err.txt)"; exit 1; }
echo "readme stream example: ok"
