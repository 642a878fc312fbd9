#!/usr/bin/env bash
# Windows builds of tvr_koriva on Debian 12: MinGW-w64 cross compilers for
# both bitnesses, and the tests run under Wine.
#
#   scripts/windows.sh deps    install the packages that are missing (as root)
#   scripts/windows.sh build   configure and build build-win32/ (i686) and
#                              build-win64/ (x86_64); check the DLLs' imports
#   scripts/windows.sh test    run tvr_tests.exe, the DLL host programs and the
#                              COM clients of both builds in a fresh Wine
#                              prefix
#   scripts/windows.sh         all three
#
# The tests read the hunspell-ml word list named by TVR_WORDLIST (a Unix
# path; it is handed to Wine as a Windows path).  When it is not set, the
# list is built into build-data/ as scripts/test.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))

# bitness build directory, toolchain, Wine loader of the system programs
# (regsvr32, cscript) of that bitness
targets=("win32 i686 wine" "win64 x86_64 /usr/lib/wine/wine64")

# DLLs that the DLL and the test programs may import: system DLLs, and the
# library itself for its import-library host.  Everything of the compiler's
# runtime is linked in statically.
allowed_imports='^(kernel32|msvcrt|advapi32|ole32|oleaut32|tvr_koriva)\.dll$'

step() { printf '\n---- %s ----\n' "$*"; }
fail() { printf 'windows.sh: %s\n' "$*" >&2; exit 1; }

deps() {
  local packages=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools
                  wine wine64 wine32:i386 libwine-dev googletest python3 hunspell-ml)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${missing[*]}"
    [ "$(id -u)" -eq 0 ] || fail "installing packages needs root"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
  local tool
  for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix i686-w64-mingw32-dlltool \
              x86_64-w64-mingw32-objdump wine wineserver winepath; do
    command -v "$tool" >/dev/null || fail "$tool not found after installing the packages"
  done
  [ -f /usr/src/googletest/CMakeLists.txt ] || fail "googletest sources not found in /usr/src/googletest"
  [ -x /usr/lib/wine/wine64 ] || fail "/usr/lib/wine/wine64 not found after installing the packages"
  [ -d /usr/include/wine/wine/windows ] || fail "Wine's IDL files (libwine-dev) not found"
}

# Fails when a built DLL or program imports a DLL outside the allowed list
# (a MinGW runtime DLL would be missing on a plain Windows machine).
check_imports() {
  local dir=$1 triplet=$2 file dll bad=0
  for file in "$dir"/bin/*.dll "$dir"/bin/*.exe; do
    while read -r dll; do
      if ! printf '%s\n' "$dll" | grep -Eiq "$allowed_imports"; then
        printf '%s imports %s\n' "$file" "$dll" >&2
        bad=1
      fi
    done < <("$triplet-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
  done
  [ $bad -eq 0 ] || fail "unexpected imports in $dir"
}

build() {
  local t dir arch
  for t in "${targets[@]}"; do
    read -r dir arch _ <<<"$t"
    step "build-$dir ($arch)"
    cmake -S . -B "build-$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" >/dev/null
    cmake --build "build-$dir" -j"$jobs"
    check_imports "build-$dir" "$arch-w64-mingw32"
    printf 'tvr_koriva.dll imports: %s\n' \
      "$("$arch-w64-mingw32-objdump" -p "build-$dir/bin/tvr_koriva.dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
  done
}

prefix=""
teardown() {
  if [ -n "$prefix" ]; then
    # Wait for Wine's processes to end, and end them if they do not.
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    prefix=""
  fi
}

# Runs a command in dir/bin: "run DIR SUMMARY LOADER PROGRAM [ARGUMENT...]".
# It must exit with 0 and, with SUMMARY yes, end with the line
# "N passed, 0 failed" (a script host may exit with 0 after an error).
run() {
  local dir=$1 summary=$2 log rc=0
  shift 2
  local label="${*:2}"
  log=$(mktemp)
  step "$dir: $label"
  set +e
  (cd "$dir/bin" && timeout 900 "$@") 2>&1 | tr -d '\r' | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -ne 0 ]; then
    failures+=("$dir: $label (exit $rc)")
  elif [ "$summary" = yes ] && ! tail -n 1 "$log" | grep -Eq '^[0-9]+ passed, 0 failed$'; then
    failures+=("$dir: $label (no closing line \"N passed, 0 failed\")")
  fi
  rm -f "$log"
}

test_all() {
  local t dir arch
  for t in "${targets[@]}"; do
    read -r dir arch _ <<<"$t"
    [ -f "build-$dir/bin/tvr_tests.exe" ] || fail "build-$dir is not built: run scripts/windows.sh build"
  done
  if [ -z "${TVR_WORDLIST:-}" ]; then
    step "word list from hunspell-ml"
    mkdir -p build-data
    python3 tools/make_corpus.py build-data/corpus.txt
    TVR_WORDLIST="$root/build-data/corpus-words.txt"
  fi

  step "fresh Wine prefix"
  prefix=$(mktemp -d /tmp/tvr-wine.XXXXXX)
  trap teardown EXIT
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine wineboot --init >/dev/null 2>&1
  wineserver -w
  TVR_WORDLIST=$(winepath -w "$TVR_WORDLIST")
  TVR_CORPUS_NATIVE="${TVR_CORPUS:-$root/build-data/corpus.txt}"
  TVR_CORPUS=$(winepath -w "$TVR_CORPUS_NATIVE")
  export TVR_WORDLIST TVR_CORPUS

  # What the native library gives for every pair on the whole corpus.
  local native_host="$root/build/tests/dll_stream_test"
  [ -x "$native_host" ] || fail "$native_host not built: build the native tree first (scripts/test.sh does)"
  local corpus_native="${TVR_CORPUS_NATIVE:-$root/build-data/corpus.txt}"
  step "native digests of every pair's output on the corpus"
  "$native_host" "$root/build/libtvr_koriva.so" "$corpus_native" write "$root/build-data/native-digests.txt" | tail -n 1
  local digests
  digests=$(winepath -w "$root/build-data/native-digests.txt")

  failures=()
  local loader
  for t in "${targets[@]}"; do
    read -r dir arch loader <<<"$t"
    run "build-$dir" no wine ./tvr_tests.exe
    run "build-$dir" yes wine ./dll_load_test.exe
    run "build-$dir" yes wine ./dll_import_test.exe
    run "build-$dir" yes wine ./dll_stream_test.exe tvr_koriva.dll "$TVR_CORPUS" check "$digests"
    # The automation server, one bitness at a time: both bitnesses share
    # the ProgID keys.  Registered with regsvr32, used by cscript of the
    # same bitness and by a C++ client, then unregistered.
    run "build-$dir" yes wine ./com_registrar_test.exe
    run "build-$dir" yes wine ./com_register_test.exe register
    run "build-$dir" yes "$loader" cscript //nologo koriva50_client.vbs
    run "build-$dir" yes wine ./com_client_test.exe
    run "build-$dir" yes wine ./com_register_test.exe unregister
  done
  teardown
  trap - EXIT

  if [ ${#failures[@]} -gt 0 ]; then
    printf '\nFailed under Wine:\n' >&2
    printf '  %s\n' "${failures[@]}" >&2
    exit 1
  fi
  step "all Windows tests passed"
}

case "${1:-all}" in
  deps) deps ;;
  build) build ;;
  test) test_all ;;
  all) deps; build; test_all ;;
  *) fail "usage: scripts/windows.sh [deps|build|test]" ;;
esac
