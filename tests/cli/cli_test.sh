#!/usr/bin/env bash
# The koriva tool end to end: conversions through the shared library, and a
# clear message with a non-zero exit for every kind of bad use.
#   cli_test.sh PATH/TO/koriva
set -u
koriva=$1
passed=0 failed=0

check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"; fi
}

# Fails when the command succeeds, or its message lacks the given text.
check_error() {  # name, text expected on stderr, command...
  local name=$1 want=$2; shift 2
  local err rc
  err=$("$@" 2>&1 >/dev/null); rc=$?
  if [ $rc -ne 0 ] && [[ "$err" == *"$want"* ]]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); printf 'FAIL %s (exit %d)\n  message: %s\n' "$name" "$rc" "$err"; fi
}

check "UNICODE to TVRCODE" "7a 71 96 64 9a 64 58 0a" \
  "$(printf 'കേരളം\n' | "$koriva" convert --from UNICODE --to TVRCODE | od -An -tx1 | tr -s ' ' | sed 's/^ //')"
check "UTF-8 round trip" "കേരളം 2026" \
  "$(printf 'കേരളം 2026' | "$koriva" convert --from utf-8 --to tvrcode | "$koriva" convert --from TVRCODE --to UNICODE)"
check "COLLCODE both ways" "കാ" \
  "$(printf 'കാ' | "$koriva" convert --from UNICODE --to COLLCODE | "$koriva" convert --from COLLCODE --to UNICODE)"
tmp=$(mktemp); printf 'ക്ക' > "$tmp"
check "file argument" "ക്ക" "$("$koriva" convert --from UNICODE --to UNICODE "$tmp")"
rm -f "$tmp"
check "empty input" "" "$(printf '' | "$koriva" convert --from UNICODE --to TVRCODE)"

check "BRAILLE with Unicode patterns" $'KER_;\n⠅⠑⠗⠸⠰' \
  "$(printf 'കേരളം' | "$koriva" convert --from UNICODE --to BRAILLE --unicode-braille)"
check "--set reaches the library" "#1" "$(printf '൧' | "$koriva" convert --from UNICODE --to BRAILLE --set TVR_KEY_NEMETH=TRUE | head -c 2)"

check "MALTRANS" "kEraLaM" "$(printf 'കേരളം' | "$koriva" convert --from UNICODE --to MALTRANS)"
check "ISO15919 as UTF-8" "kēraḷaṁ" "$(printf 'kEraLaM' | "$koriva" convert --from MALTRANS --to ISO15919)"
check "ANSI round trip" "കേരളം" \
  "$(printf 'കേരളം' | "$koriva" convert --from UNICODE --to ANSI | "$koriva" convert --from ANSI --to UNICODE)"
check "INSCRIPT with a language property" "$(printf 'k' | "$koriva" convert --from INSCRIPT --to TVRCODE --set TVR_KEY_LANGUAGE=marathi | od -An -tx1)" \
  "$(printf 'k' | "$koriva" convert --from INSCRIPT --to TVRCODE --set TVR_KEY_LANGUAGE=MARATHI | od -An -tx1)"
check "compare across formats" "0" "$("$koriva" compare --format1 MALTRANS --format2 UNICODE kA കാ)"
check "compare order" "1 -1" "$("$koriva" compare കാ ക) $("$koriva" compare ക ക്ക)"
check "sort" $'അ\nക\nകാ\nക്ക' "$(printf 'ക്ക\nകാ\nഅ\nക\n' | "$koriva" sort)"
check "sort MALTRANS lines, stable" $'a\nka\nkA\nkA' "$(printf 'kA\nka\nkA\na\n' | "$koriva" sort --format MALTRANS)"
check "date from English" "ti~gkaL, 12 janavari 2009" "$("$koriva" date --from-english 'Monday, 12 January 2009')"
check "date into English" "SATURDAY 10:30 PM" "$("$koriva" date --to-english 'shani 10:30 aparAhna')"

check_error "unknown input format" "choose one of: UNICODE" "$koriva" convert --from XYZ --to UNICODE
check_error "output-only format as input" "is not an input format" "$koriva" convert --from BRAILLE --to UNICODE
check_error "input-only format as output" "is not an output format" "$koriva" convert --from UNICODE --to TVRKBD
check_error "missing --to" "needs --from and --to" "$koriva" convert --from UNICODE
check_error "missing file" "cannot read /nonexistent" "$koriva" convert --from UNICODE --to UNICODE /nonexistent
check_error "unknown command" "unknown command" "$koriva" frobnicate
check_error "--unicode-braille without BRAILLE" "needs --to BRAILLE" "$koriva" convert --from UNICODE --to UTF-8 --unicode-braille
check_error "compare needs two texts" "needs two texts" "$koriva" compare ക
check_error "compare with an incomparable format" "choose one of" "$koriva" compare --format TVRKBD a b
check_error "sort with an incomparable format" "not a format that can be compared" "$koriva" sort --format ISO15919_UTF_8 /dev/null
check_error "date without a direction" "--from-english or --to-english" "$koriva" date MONDAY
check_error "bad --set" "KEY=VALUE" "$koriva" convert --from UNICODE --to UNICODE --set novalue

# koriva sort on a shuffled sample of the hunspell-ml word list: every
# neighbouring pair is in order by the library's own comparison, and the
# sample comes back whole.
if [ -z "${TVR_WORDLIST:-}" ] || [ ! -s "$TVR_WORDLIST" ]; then
  failed=$((failed + 1)); echo "FAIL sort of the word list: TVR_WORDLIST is not set (scripts/test.sh sets it)"
else
  sample=$(mktemp)
  shuf -n 400 --random-source=<(yes koriva) "$TVR_WORDLIST" > "$sample"
  sorted=$("$koriva" sort "$sample")
  check "sort keeps every line" "$(sort "$sample" | md5sum)" "$(printf '%s\n' "$sorted" | sort | md5sum)"
  disorder=0 prev=
  while IFS= read -r word; do
    if [ -n "$prev" ] && [ "$("$koriva" compare --format UTF-8 "$prev" "$word")" = 1 ]; then
      disorder=$((disorder + 1)); echo "out of order: $prev > $word"
    fi
    prev=$word
  done <<< "$sorted"
  check "sorted sample in collation order" 0 "$disorder"
  rm -f "$sample"
fi

printf 'cli: %d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
