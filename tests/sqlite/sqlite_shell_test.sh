#!/usr/bin/env bash
# The SQLite extension in the sqlite3 shell: the word list ordered by the
# MALAYALAM collation (with and without an index declared with it, and by
# koriva_sort_key) equals `koriva sort`; conversions; NULL and bad arguments
# give NULL or an SQL error, never a crash.
#   sqlite_shell_test.sh PATH/TO/tvr_koriva_sqlite.so PATH/TO/koriva
# The word list is $TVR_WORDLIST (default build-data/corpus-words.txt).
set -u
extension=${1%.so} koriva=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
words=${TVR_WORDLIST:-$root/build-data/corpus-words.txt}
passed=0 failed=0
command -v sqlite3 >/dev/null || { echo "FAIL: the sqlite3 shell is missing (Debian: sqlite3)"; exit 1; }
[ -r "$words" ] || { echo "FAIL: no word list at $words (tools/make_corpus.py makes it)"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"; fi
}
sql() { sqlite3 -batch "$tmp/words.db" -cmd ".load $extension" "$@"; }
# Fails unless the statement fails with an SQL error (exit 1, not a signal) whose message holds the text.
check_error() {  # text, statement
  local err rc
  err=$(sql "$2" 2>&1 >/dev/null); rc=$?
  if [ $rc -eq 1 ] && [[ "$err" == *"$1"* ]]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); printf 'FAIL %s (exit %d)\n  message: %s\n' "$2" "$rc" "$err"; fi
}

# The word list as a table, in file order (id is the rowid, the tie-break of a stable sort).
{ echo "BEGIN; CREATE TABLE words(id INTEGER PRIMARY KEY, name TEXT);"
  sed "s/'/''/g; s/.*/INSERT INTO words(name) VALUES('&');/" "$words"
  echo "COMMIT;"; } | sqlite3 -batch "$tmp/words.db"
"$koriva" sort "$words" > "$tmp/sorted"
check "rows" "$(wc -l < "$words")" "$(sql "SELECT count(*) FROM words")"

sql "SELECT name FROM words ORDER BY name COLLATE MALAYALAM, id" > "$tmp/collated"
check "ORDER BY COLLATE MALAYALAM equals koriva sort" "" "$(cmp "$tmp/sorted" "$tmp/collated" 2>&1)"
sql "SELECT name FROM words ORDER BY koriva_sort_key(name), id" > "$tmp/keyed"
check "ORDER BY koriva_sort_key equals koriva sort" "" "$(cmp "$tmp/sorted" "$tmp/keyed" 2>&1)"

sql "CREATE INDEX words_ml ON words(name COLLATE MALAYALAM)"
plan=$(sql "EXPLAIN QUERY PLAN SELECT name FROM words ORDER BY name COLLATE MALAYALAM, id")
check "the index is used" "yes" "$([[ "$plan" == *"INDEX words_ml"* && "$plan" != *"TEMP B-TREE"* ]] && echo yes || echo "$plan")"
sql "SELECT name FROM words ORDER BY name COLLATE MALAYALAM, id" > "$tmp/indexed"
check "the index gives koriva sort's order" "" "$(cmp "$tmp/sorted" "$tmp/indexed" 2>&1)"
first=$(head -n 1000 "$tmp/sorted" | tail -n 1)
plan=$(sql "EXPLAIN QUERY PLAN SELECT count(*) FROM words WHERE name COLLATE MALAYALAM < '${first//\'/\'\'}'")
check "a range search uses the index" "yes" "$([[ "$plan" == *"words_ml"* ]] && echo yes || echo "$plan")"
check "the range holds the words sorting before" "999" \
  "$(sql "SELECT count(*) FROM words WHERE name COLLATE MALAYALAM < '${first//\'/\'\'}'")"
check "integrity with the collation" "ok" "$(sql "PRAGMA integrity_check")"

# statement | expected output
while IFS='|' read -r statement expected; do
  check "$statement" "$expected" "$(sql "$statement")"
done <<'CASES'
SELECT koriva_convert('malayALaM', 'MALTRANS', 'UNICODE')|മലയാളം
SELECT koriva_convert('കേരളം', 'utf8', 'ISO15919')|kēraḷaṁ
SELECT hex(koriva_convert('കേരളം', 'UNICODE', 'TVRCODE')), typeof(koriva_convert('ക', 'UNICODE', 'ANSI'))|7A7196649A6458|blob
SELECT koriva_convert(x'7A7196649A6458', 'TVRCODE', 'UTF-8'), koriva_convert('7A', 'TVRCODE', 'MALTRANS')|കേരളം|[&
SELECT koriva_convert('12', 'MALTRANS', 'BRAILLE', 'TVR_KEY_NEMETH', 'TRUE'), koriva_convert('12', 'MALTRANS', 'BRAILLE')|#12|#AB
SELECT koriva_convert('', 'UNICODE', 'MALTRANS') = ''|1
SELECT typeof(koriva_convert(NULL, 'UNICODE', 'MALTRANS')), typeof(koriva_sort_key(NULL)), typeof(koriva_sort_key(NULL, 'MALTRANS'))|null|null|null
SELECT koriva_sort_key('ക') = koriva_sort_key('ka', 'MALTRANS'), koriva_sort_key('ക') < koriva_sort_key('ഖ')|1|1
SELECT 'ക' = 'ka' COLLATE MALAYALAM, 'ഖ' > 'ക' COLLATE MALAYALAM|0|1
CASES

check_error "the text must be TEXT or BLOB, not INTEGER" "SELECT koriva_convert(12, 'MALTRANS', 'UNICODE')"
check_error "the text must be TEXT, not BLOB" "SELECT koriva_convert(x'0D15', 'UNICODE', 'MALTRANS')"
check_error "the text must be TEXT or BLOB, not REAL" "SELECT koriva_sort_key(2.5, 'MALTRANS')"
check_error "the input format is a name (text)" "SELECT koriva_convert('ka', NULL, 'UNICODE')"
check_error "the output format is a name (text)" "SELECT koriva_convert('ka', 'MALTRANS', 7)"
check_error "unknown input format 'KLINGON'" "SELECT koriva_convert('ka', 'KLINGON', 'UNICODE')"
check_error "unknown output format 'X'" "SELECT koriva_convert('ka', 'MALTRANS', 'X')"
check_error "cannot convert from BRAILLE to UNICODE" "SELECT koriva_convert('ka', 'BRAILLE', 'UNICODE')"
check_error "does not take option TVR_KEY_NEMETH = MAYBE" "SELECT koriva_convert('12', 'MALTRANS', 'BRAILLE', 'TVR_KEY_NEMETH', 'MAYBE')"
check_error "does not take option NULL = TRUE" "SELECT koriva_convert('12', 'MALTRANS', 'BRAILLE', NULL, 'TRUE')"
check_error "takes (text, from, to)" "SELECT koriva_convert('ka', 'MALTRANS')"
check_error "takes (text, from, to)" "SELECT koriva_convert('ka', 'MALTRANS', 'UNICODE', 'TVR_KEY_NEMETH')"
check_error "zero unit at offset 1" "SELECT koriva_convert(x'610062', 'MALTRANS', 'UNICODE')"
check_error "zero unit at offset 2" "SELECT koriva_sort_key(x'7A710064', 'TVRCODE')"
check_error "BRAILLE texts have no sort key" "SELECT koriva_sort_key('ka', 'BRAILLE')"
check_error "wrong number of arguments" "SELECT koriva_sort_key('ka', 'MALTRANS', 'x')"

echo "sqlite shell: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
