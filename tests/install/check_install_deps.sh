#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, id, sudo, apt-get and npm on a PATH of
# their own: which packages each task asks for, the command printed for root when there is
# neither root nor sudo, and apt-get run only for what is missing; then OpenCC's release
# fetched through npm into a cache folder of the test's own, taken only with its pinned
# integrity hash and not fetched again once there.
# Usage: check_install_deps.sh SOURCE-FOLDER
set -euo pipefail
script=$1/scripts/install-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir "$work/bin" "$work/bin-sudo"
# Installed: what FAKE_INSTALLED names. Not root: uid 1000. apt-get and sudo log their calls.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/bash
for p in $FAKE_INSTALLED; do [ "$p" = "${!#}" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
STUB
printf '#!/bin/bash\necho 1000\n' >"$work/bin/id"
printf '#!/bin/bash\necho "apt-get $*" >>"$LOG"\n' >"$work/bin/apt-get"
printf '#!/bin/bash\necho "sudo $*" >>"$LOG"\n' >"$work/bin-sudo/sudo"
# npm pack writes the tarball FAKE_TGZ names into the current folder, as opencc-1.4.2.tgz.
mkdir "$work/bin-npm"
cat >"$work/bin-npm/npm" <<'STUB'
#!/bin/bash
echo "npm $*" >>"$NPM_LOG"
cp "$FAKE_TGZ" opencc-1.4.2.tgz
STUB
chmod +x "$work"/bin/* "$work"/bin-sudo/* "$work"/bin-npm/*
# What scripts/fetch-opencc runs besides npm, the real ones.
mkdir "$work/bin-tools"
for tool in dirname mktemp sha512sum cut sed base64 tar gzip cp mv rm mkdir cat; do
  ln -s "$(command -v "$tool")" "$work/bin-tools/$tool"
done
export LOG=$work/log NPM_LOG=$work/npm-log
# The real release, as scripts/fetch-opencc left it for this build.
real_tgz=$1/third_party/opencc-1.4.2.tgz
[ -f "$real_tgz" ] || fail "no $real_tgz: run scripts/install-deps first"
export FAKE_TGZ=$real_tgz ORVELA_OPENCC_CACHE=$work/cache
deps() { PATH=$work/bin:$work/bin-npm:$work/bin-tools${EXTRA:+:$EXTRA} /bin/bash "$script" "$@"; }

run=$(deps --list | tr '\n' ' ')
tests=$(deps --list test | tr '\n' ' ')
for p in qt6-base-dev libicu-dev libmarisa-dev fonts-wqy-microhei; do
  [[ " $run" == *" $p "* ]] || fail "make run lacks $p"
done
for p in libgtest-dev googletest libbenchmark-dev fortunes-zh clang-format xvfb imagemagick lintian; do
  [[ " $run" == *" $p "* ]] && fail "make run asks for $p"
done
[[ "$tests" == "$run"* && " $tests" == *" googletest "* ]] || fail "make test: $tests"
[[ " $(deps --list bench | tr '\n' ' ')" == *" libbenchmark-dev "* ]] || fail "make bench"
[[ " $(deps --list package | tr '\n' ' ')" == *" lintian "* ]] || fail "make package"
[ "$(deps --list test bench | sort | uniq -d)" = "" ] || fail "a package listed twice"
deps nonsense 2>/dev/null && fail "an unknown set was taken"
for p in libmarisa-dev rapidjson-dev; do
  [[ " $run" == *" $p "* ]] || fail "make run lacks $p"
done
# Debian's npm only where no npm is on the PATH (a Node.js from elsewhere conflicts with it).
[[ " $run" == *" npm "* ]] && fail "npm asked for beside an npm on the PATH"
[[ " $(PATH=$work/bin /bin/bash "$script" --list | tr '\n' ' ')" == *" npm "* ]] ||
  fail "npm not asked for without one on the PATH"

# Neither root nor sudo: the command to run as root, and nothing run.
export FAKE_INSTALLED="cmake make"
if out=$(deps 2>&1); then fail "went on without root or sudo"; fi
missing=$(deps --list | grep -vxE 'cmake|make' | tr '\n' ' ')
expected="  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing% }'"
grep -qxF -- "$expected" <<<"$out" || fail "no command for root in: $out"
[ ! -e "$LOG" ] || fail "ran: $(cat "$LOG")"

# With sudo: apt-get through it, for the missing packages only.
EXTRA=$work/bin-sudo deps test >/dev/null
grep -qxF "sudo apt-get install -y -qq --no-install-recommends $(deps --list test |
  grep -vxE 'cmake|make' | tr '\n' ' ' | sed 's/ $//')" "$LOG" || fail "sudo ran: $(cat "$LOG")"

# Nothing missing: nothing run.
rm -f "$LOG"
FAKE_INSTALLED=$(deps --list test bench package screenshots | tr '\n' ' ') deps test bench
[ ! -e "$LOG" ] || fail "ran with nothing missing: $(cat "$LOG")"
[ "$(cat "$NPM_LOG")" = "npm pack --ignore-scripts --silent opencc@1.4.2" ] ||
  fail "npm ran: $(cat "$NPM_LOG")"
opencc=$work/cache/opencc-1.4.2
[ -f "$opencc/src/Config.cpp" ] && [ -f "$opencc/prebuilds/assets/STPhrases.ocd2" ] &&
  cmp -s "$real_tgz" "$work/cache/opencc-1.4.2.tgz" || fail "OpenCC 1.4.2 not unpacked in the cache"

# Checked and unpacked already: npm is not run again.
rm -f "$NPM_LOG"
FAKE_INSTALLED=$(deps --list | tr '\n' ' ') deps >/dev/null
[ ! -e "$NPM_LOG" ] || fail "fetched again: $(cat "$NPM_LOG")"

# A tarball that fails the integrity check is refused, and what was unpacked stays as it was.
rm "$work/cache/opencc-1.4.2.tgz"
cp "$real_tgz" "$work/other.tgz"
printf x >>"$work/other.tgz"
listing() { find "$opencc" -maxdepth 1 -printf '%p %T@\n' | sort; }
before=$(listing)
if out=$(FAKE_TGZ=$work/other.tgz FAKE_INSTALLED=$(deps --list | tr '\n' ' ') deps 2>&1); then
  fail "a tarball with another hash was taken"
fi
grep -qF 'opencc-1.4.2.tgz fails its integrity check, refused' <<<"$out" || fail "refusal: $out"
grep -qF 'expected sha512-fAo8GJy0XhFyw9zIsEHmEVKL+' <<<"$out" || fail "refusal: $out"
[ ! -e "$work/cache/opencc-1.4.2.tgz" ] || fail "the refused tarball was kept"
[ "$(listing)" = "$before" ] || fail "the refused tarball was unpacked"
echo "install-deps: ok"
