#!/usr/bin/env bash
# Installs the built program into a temporary DESTDIR and checks the installed tree:
# every file in place, the desktop entry and manual pages valid, the installed
# programs working (orvela-convert --help; orvela lists the files it is started with).
# Usage: check_installed_tree.sh BUILD-FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
root="$work/dest/usr"
for f in bin/orvela bin/orvela-convert share/applications/orvela.desktop \
         share/icons/hicolor/scalable/apps/orvela.svg share/icons/hicolor/48x48/apps/orvela.png \
         share/orvela/index.html share/orvela/encodings.html \
         share/man/man1/orvela.1.gz share/man/man1/orvela-convert.1.gz \
         share/doc/orvela/copyright share/doc/orvela/changelog.gz; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
[ -x "$root/bin/orvela" ] && [ -x "$root/bin/orvela-convert" ] || fail "programs not executable"

# OpenCC 1.4.2's data: the configurations the program offers, each with every dictionary it
# names beside it, and OpenCC's licence.
opencc=$root/share/orvela/opencc-1.4.2
grep -q 'Apache License' "$opencc/LICENSE" 2>/dev/null || fail "OpenCC 1.4.2's LICENSE not installed"
for config in s2tw s2twp s2hk s2hkp s2t tw2s tw2sp hk2s hk2sp t2s; do
  [ -f "$opencc/$config.json" ] || fail "OpenCC 1.4.2's $config.json not installed"
done
for config in "$opencc"/*.json; do
  dicts=$(grep -oE '"file": *"[^"]+"' "$config" | sed -E 's/.*"([^"]+)"$/\1/' | sort -u)
  [ -n "$dicts" ] || fail "no dictionary named in $config"
  for dict in $dicts; do
    [ -f "$opencc/$dict" ] || fail "$(basename "$config") names $dict, not installed"
  done
done
file "$root/share/icons/hicolor/48x48/apps/orvela.png" 2>/dev/null | grep -q '48 x 48' ||
  { command -v file >/dev/null && fail "the PNG icon is not 48 x 48"; }

desktop="$root/share/applications/orvela.desktop"
for line in 'Name=Orvela' 'Exec=orvela %F' 'MimeType=text/plain;text/html;' \
            'Categories=Utility;TextTools;' 'Icon=orvela'; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
grep -q '^Name\[zh_CN\]=' "$desktop" && grep -q '^Comment\[zh_CN\]=' "$desktop" &&
  grep -q '^Name\[zh_TW\]=' "$desktop" || fail "desktop entry lacks its Chinese name or comment"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi

if command -v man >/dev/null; then
  for page in orvela orvela-convert; do
    out=$(MANWIDTH=80 man -l "$root/share/man/man1/$page.1.gz" 2>&1) || fail "man -l $page.1"
    for section in NAME SYNOPSIS DESCRIPTION FILES; do
      grep -q "^$section" <<<"$out" || fail "$page.1 has no $section section"
    done
  done
  out=$(MANWIDTH=80 man -l "$root/share/man/man1/orvela-convert.1.gz")
  for word in 'EXIT STATUS' EXAMPLES gb2gbk big52gbk --by-char --force; do
    grep -qF -- "$word" <<<"$out" || fail "orvela-convert.1 does not mention $word"
  done
  # The synopsis names every option that the help names.
  synopsis=$(sed -n '/^SYNOPSIS/,/^[A-Z]/p' <<<"$out")
  options=$("$root/bin/orvela-convert" --help | grep -oE -- '(^|[ [(|])--?[a-z][a-z0-9-]*' |
    grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u)
  [ -n "$options" ] || fail "no options found in the help"
  for option in $options; do
    grep -qE -- "(^|[ [|])$option([]| |]|$)" <<<"$synopsis" ||
      fail "orvela-convert.1's synopsis lacks $option"
  done
fi

# Read whole before matching: grep -q leaves at the first match, and with pipefail the
# program's write into the closed pipe would fail the check whenever the help outgrows one write.
help=$("$root/bin/orvela-convert" --help) || fail "installed orvela-convert --help"
grep -q '^Usage: orvela-convert --mode MODE' <<<"$help" || fail "installed orvela-convert --help"

# The installed window program, offscreen, started with two files (one twice).
mkdir -p "$work/home" "$work/files"
echo a > "$work/files/a.txt"
echo b > "$work/files/b.htm"
(cd "$work/files" &&
   HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
   XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen ORVELA_DUMP_LIST="$work/list" \
   "$root/bin/orvela" a.txt b.htm a.txt)
printf '%s\n' "$work/files/a.txt" "$work/files/b.htm" | cmp -s - "$work/list" ||
  fail "orvela listed: $(cat "$work/list" 2>/dev/null)"
