#!/usr/bin/env bash
# The library as its users get it.
#   install_test.sh BUILD_DIR [--system]
#
# - cmake --install into a temporary prefix: the file list (public headers
#   only), the soname, the exported names (those the headers declare);
# - the example programs example-c/ and example-cpp/ built against that
#   prefix through pkg-config and through the CMake package, each shared and
#   static, run, and their output compared;
# - cpack's Debian package: name, control fields, file list, unpacked into a
#   throwaway root (dpkg -x) where its tool runs and the C example builds
#   through its .pc file;
# - with --system (as root): apt-get install of the package, koriva from
#   PATH, a program built against /usr, apt-get remove, nothing left behind.
#
# BUILD_DIR is a configured and built Linux build.  Needs cmake, cpack, cc,
# c++, pkg-config, readelf, nm, dpkg-deb (scripts/test.sh installs them).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
system=no
[ "${2:-}" = --system ] && system=yes
passed=0 failed=0

check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"; fi
}
fail() { failed=$((failed + 1)); printf 'FAIL %s\n' "$*"; }
needed() { readelf -d "$1" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '; }

for tool in cmake cpack cc c++ pkg-config readelf nm dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "install_test.sh: $tool is missing (scripts/test.sh installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/tvr-install.XXXXXX)
installed_by_us=no
cleanup() {
  if [ "$installed_by_us" = yes ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 tvr-koriva >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" | tr '[:upper:]' '[:lower:]')
arch=$(dpkg --print-architecture)

# The expected files under a prefix, sorted: "expected_files DIR" with DIR
# the prefix as the listing shows it ("" or "usr/").
expected_files() {
  local p=$1
  {
    printf '%s\n' "${p}bin/koriva" "${p}include/koriva.h" "${p}include/tvr_koriva.h" \
      "${p}lib/cmake/tvr_koriva/tvr_koriva-config-version.cmake" "${p}lib/cmake/tvr_koriva/tvr_koriva-config.cmake" \
      "${p}lib/cmake/tvr_koriva/tvr_koriva-targets-${build_type:-noconfig}.cmake" \
      "${p}lib/cmake/tvr_koriva/tvr_koriva-targets.cmake" \
      "${p}lib/libtvr_koriva.a" "${p}lib/libtvr_koriva.so" "${p}lib/libtvr_koriva.so.1" \
      "${p}lib/libtvr_koriva.so.${version}" "${p}lib/pkgconfig/tvr_koriva.pc"
    grep -q '^TVR_BUILD_SQLITE:BOOL=ON' "$build/CMakeCache.txt" && echo "${p}lib/tvr_koriva_sqlite.so"
    [ -f "$source_dir/cli/koriva.1" ] && echo "${p}share/man/man1/koriva.1.gz"
    [ -f "$source_dir/cli/koriva.bash-completion" ] && echo "${p}share/bash-completion/completions/koriva"
  } | LC_ALL=C sort
}
# The functions the public headers declare, sorted.
api_names() {
  grep -ohE '(TVR|KORIVA)_CALL [A-Za-z_0-9]+\(' "$source_dir"/include/*.h | sed 's/.* //; s/($//' | LC_ALL=C sort -u | tr "\n" " "
}

# ---- the README shows the examples as they are ----
# The code block after the line "<!-- FILE -->" in README.md.
readme_block() {
  awk -v marker="<!-- $1 -->" '$0 == marker {found = 1; next}
    found && /^```/ {if (inside) exit; inside = 1; next}
    inside {print}' "$source_dir/README.md"
}
for file in tests/install/example-c/example.c tests/install/example-c/CMakeLists.txt; do
  check "README's copy of $file" "$(cat "$source_dir/$file")" "$(readme_block "$file")"
done

# ---- cmake --install ----
prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; fail "cmake --install"
fi
check "installed files" "$(expected_files "")" \
  "$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
check "soname" "libtvr_koriva.so.1" \
  "$(readelf -d "$prefix/lib/libtvr_koriva.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
check "soname link" "libtvr_koriva.so.$version" "$(readlink "$prefix/lib/libtvr_koriva.so.1")"
check "development link" "libtvr_koriva.so.1" "$(readlink "$prefix/lib/libtvr_koriva.so")"
check "names the shared library exports" "$(api_names)" \
  "$(nm -D --defined-only "$prefix/lib/libtvr_koriva.so.$version" | awk '{print $3}' | LC_ALL=C sort | tr '\n' ' ')"
# Strong global definitions; the compiler's weak template copies may stay.
check "names the static library defines" "$(api_names)" \
  "$(nm -g --defined-only "$prefix/lib/libtvr_koriva.a" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ {print $3}' | LC_ALL=C sort | tr '\n' ' ')"
check "tool's library path" "\$ORIGIN/../lib" \
  "$(readelf -d "$prefix/bin/koriva" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
check "installed tool" "kEraLaM" "$(printf 'കേരളം' | "$prefix/bin/koriva" convert --from UTF-8 --to MALTRANS)"

# ---- the examples against the prefix ----
expected_c=$(printf '%s\n' \
  "tvr_koriva $version: MALTRANS TVRKBD INSCRIPT TVRCODE ANSI UNICODE UTF-8 COLLCODE ISO15919_ANSI ISO15919 ISO15919_UTF_8 BRAILLE" \
  kEraLaM kEraLaM)
expected_cpp=$(printf '%s\n' amma kēraḷaṁ malayāḷaṁ)

# Runs a built example: "run_example LABEL PROGRAM EXPECTED LINKAGE" with
# LINKAGE shared (needs libtvr_koriva.so.1) or static (does not).
run_example() {
  local label=$1 program=$2 expected=$3 linkage=$4
  if [ ! -x "$program" ]; then fail "$label: not built"; return; fi
  check "$label: output" "$expected" "$("$program" 2>&1)"
  local libs
  libs=$(needed "$program")
  if [ "$linkage" = shared ]; then
    check "$label: needs libtvr_koriva.so.1" yes "$([[ "$libs" == *libtvr_koriva.so.1* ]] && echo yes)"
  else
    check "$label: needs no libtvr_koriva" yes "$([[ "$libs" != *libtvr_koriva* ]] && echo yes)"
  fi
}

pc() { PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config "$@"; }
check "pkg-config version" "$version" "$(pc --modversion tvr_koriva)"
for lang in c cpp; do
  if [ $lang = c ]; then compiler=cc; else compiler=c++; fi
  source=$here/example-$lang/example.$lang
  expected=expected_$lang
  # shellcheck disable=SC2046  # pkg-config's flags are words
  # The public headers compile without a warning.
  $compiler -Wall -Wextra -Werror "$source" -o "$work/pc-$lang-shared" $(pc --cflags --libs tvr_koriva) -Wl,-rpath,"$prefix/lib" ||
    fail "pkg-config $lang shared: build"
  run_example "pkg-config $lang shared" "$work/pc-$lang-shared" "${!expected}" shared
  # shellcheck disable=SC2046
  $compiler -static "$source" -o "$work/pc-$lang-static" $(pc --static --cflags --libs tvr_koriva) ||
    fail "pkg-config $lang static: build"
  run_example "pkg-config $lang static" "$work/pc-$lang-static" "${!expected}" static

  for linkage in shared static; do
    dir=$work/cmake-$lang-$linkage
    static=OFF; [ $linkage = static ] && static=ON
    if cmake -S "$here/example-$lang" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix" -DTVR_KORIVA_STATIC=$static \
         >"$dir.log" 2>&1 && cmake --build "$dir" >>"$dir.log" 2>&1; then
      run_example "CMake $lang $linkage" "$dir/example" "${!expected}" $linkage
    else
      cat "$dir.log"; fail "CMake $lang $linkage: configure or build"
    fi
  done
done

# ---- the Debian package ----
deb=$work/deb/tvr-koriva_${version}_${arch}.deb
cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; fail "cpack -G DEB"; }
if [ ! -f "$deb" ]; then
  fail "no $(basename "$deb") made: $(ls "$work/deb" 2>/dev/null | tr '\n' ' ')"
else
  field() { dpkg-deb -f "$deb" "$1"; }
  check "package name" tvr-koriva "$(field Package)"
  check "package version" "$version" "$(field Version)"
  check "package architecture" "$arch" "$(field Architecture)"
  check "package section" text "$(field Section)"
  check "package maintainer" yes "$([ -n "$(field Maintainer)" ] && echo yes)"
  check "package description" yes "$([ "$(field Description | wc -l)" -gt 2 ] && echo yes)"
  depends=$(field Depends)
  for lib in libc6 libstdc++6 libgcc-s1; do
    check "package depends on $lib" yes "$([[ "$depends" == *"$lib "* ]] && echo yes)"
  done
  check "package files" "$(expected_files usr/)" \
    "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)"
  check "package shlibs" "libtvr_koriva 1 tvr-koriva (>= $version)" \
    "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs)"

  root=$work/root
  dpkg -x "$deb" "$root"
  check "unpacked tool" "kEraLaM" "$(printf 'കേരളം' | "$root/usr/bin/koriva" convert --from UTF-8 --to MALTRANS)"
  # shellcheck disable=SC2046
  cc "$here/example-c/example.c" -o "$work/root-c" -Wl,-rpath,"$root/usr/lib" \
    $(PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root/usr/lib/pkgconfig" pkg-config --cflags --libs tvr_koriva) ||
    fail "C example against the unpacked package: build"
  run_example "C example against the unpacked package" "$work/root-c" "$expected_c" shared
  # shellcheck disable=SC2046
  cc -static "$here/example-c/example.c" -o "$work/root-c-static" \
    $(PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root/usr/lib/pkgconfig" pkg-config --static --cflags --libs tvr_koriva) ||
    fail "static C example against the unpacked package: build"
  run_example "static C example against the unpacked package" "$work/root-c-static" "$expected_c" static
fi

# ---- installed on this machine ----
if [ $system = no ]; then
  echo "install: apt-get install of the package not tried (no --system)"
elif [ "$(id -u)" -ne 0 ]; then
  fail "--system needs root"
elif dpkg-query -W -f='${Status}' tvr-koriva 2>/dev/null | grep -q installed || [ -e /usr/bin/koriva ]; then
  fail "tvr-koriva or /usr/bin/koriva is on this machine already: remove it first"
elif [ -f "$deb" ]; then
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300)
  if "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1; then
    installed_by_us=yes
    hash -r
    check "koriva on PATH" /usr/bin/koriva "$(command -v koriva)"
    check "koriva --help" "usage: koriva convert" "$(koriva --help 2>&1 | head -n 1 | cut -d' ' -f1-3)"
    check "koriva from PATH" kEraLaM "$(echo 'കേരളം' | koriva convert --from UNICODE --to MALTRANS)"
    # shellcheck disable=SC2046
    cc "$here/example-c/example.c" -o "$work/system-c" $(pkg-config --cflags --libs tvr_koriva) ||
      fail "C example against /usr: build"
    run_example "C example against /usr" "$work/system-c" "$expected_c" shared
    dpkg -L tvr-koriva > "$work/owned"
    if "${apt[@]}" remove tvr-koriva >>"$work/apt.log" 2>&1; then
      left=$(while read -r f; do if [ ! -d "$f" ] && { [ -e "$f" ] || [ -L "$f" ]; }; then echo "$f"; fi; done < "$work/owned")
      check "files left after apt-get remove" "" "$left"
      check "library gone from the loader's cache" "" "$(ldconfig -p | grep tvr_koriva)"
    else
      cat "$work/apt.log"; fail "apt-get remove tvr-koriva"
    fi
  else
    cat "$work/apt.log"; fail "apt-get install $(basename "$deb")"
  fi
fi

printf 'install: %d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
