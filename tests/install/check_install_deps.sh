#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, id, sudo and apt-get on a PATH of
# their own: which packages each task asks for, the command printed for root when there is
# neither root nor sudo, and apt-get run only for what is missing.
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
chmod +x "$work"/bin/* "$work"/bin-sudo/*
export LOG=$work/log
deps() { PATH=$work/bin${EXTRA:+:$EXTRA} /bin/bash "$script" "$@"; }

run=$(deps --list | tr '\n' ' ')
tests=$(deps --list test | tr '\n' ' ')
for p in qt6-base-dev libicu-dev libopencc-dev fonts-wqy-microhei; do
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
echo "install-deps: ok"
