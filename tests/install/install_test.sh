#!/bin/sh
# Installs the build into a temporary prefix and checks what came there: the
# program, its reference texts and its manual page; the installed program
# tells its version and, moved away from the build, reads its own data folder.
# Usage: install_test.sh <cmake> <build folder> <source folder> <e2e test program>
set -eu
cmake=$1 build=$2 source=$3 e2e=$4
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pled-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
prefix=$(cd "$prefix" && pwd -P)
fail() { echo "install test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

program="$prefix/bin/pled32"
data="$prefix/share/pled"
[ -x "$program" ] || fail "no $program"
[ -f "$prefix/share/man/man1/pled32.1" ] || fail "no manual page"
for text in "$source"/ref/*; do
  [ -f "$data/$(basename "$text")" ] || fail "ref/$(basename "$text") not installed"
done

version=$("$program" --version) || fail "--version failed"
expected=$(sed -n 's/^project(pled VERSION \([0-9.]*\).*/pled32 \1/p' "$source/CMakeLists.txt")
[ "$version" = "$expected" ] || fail "--version said '$version', not '$expected'"

# The installed data folder wins over the source's ref/ the build knows.
printf 'OPTION=TEXTFG:YELLOW\n' >"$data/PLED-Gbl"
PLED_E2E_PROGRAM="$program" PLED_INSTALLED_DATA="$data" \
  "$e2e" --gtest_filter='InstalledProgram.*' --gtest_brief=1 || fail "the installed program did not find its data folder"
echo "installed into $prefix and checked"
