#!/usr/bin/env bash
# make install and make uninstall, through the scripts they run, into a temporary DESTDIR:
# the programs are installed stripped; the uninstall removes every file installed and the
# folders the install made, but no folder that was there before or that holds other files.
# Usage: check_install_uninstall.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export DESTDIR=$work/dest INSTALL_RECORD=$work/record
mkdir -p "$INSTALL_RECORD" "$DESTDIR/usr/local/share/man" "$DESTDIR/usr/local/share/icons/hicolor"
echo other >"$DESTDIR/usr/local/share/icons/hicolor/index.theme"

# Twice: the second install finds the folders of the first, which are still its own.
for round in 1 2; do
  bash "$source/scripts/install-tree" "$build" /usr/local >/dev/null
done
for program in orvela orvela-convert; do
  path=$DESTDIR/usr/local/bin/$program
  [ -x "$path" ] || fail "$program not installed"
  if readelf -S "$path" | grep -qE '\.(debug_info|symtab)\b'; then
    fail "$program installed with debug information or symbols"
  fi
done
[ -f "$DESTDIR/usr/local/share/man/man1/orvela-convert.1.gz" ] || fail "manual page not installed"

bash "$source/scripts/uninstall-tree" "$build" >/dev/null
left=$(cd "$DESTDIR" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./usr ./usr/local ./usr/local/share ./usr/local/share/icons \
./usr/local/share/icons/hicolor ./usr/local/share/icons/hicolor/index.theme \
./usr/local/share/man " ] || fail "left after the uninstall: $left"
[ -z "$(ls -A "$INSTALL_RECORD")" ] || fail "records left: $(ls "$INSTALL_RECORD")"
if bash "$source/scripts/uninstall-tree" "$build" 2>/dev/null; then
  fail "a second uninstall found something to remove"
fi
echo "install and uninstall: ok"
