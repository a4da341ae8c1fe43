#!/usr/bin/env bash
# scripts/setup.sh where it cannot go ahead, and on another CPU, without ever
# installing or removing a package: a stand-in dpkg-query reports ffmpeg missing,
# a stand-in dpkg answers amd64, and an apt-get wrapper lets only apt-get update
# and the dry runs through.
#   setup_test.sh without-root   as a user without root, with no sudo and with a sudo that refuses
#   setup_test.sh apt-busy       as root, while another program holds apt's locks (needs root)
#   setup_test.sh other-cpu      on arm64 and on amd64, as stand-ins for dpkg and apt tell it, with
#                                packages Debian does not build for the machine
# Exit status 77: the case cannot run here.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
setup="$root/scripts/setup.sh"
work=$(mktemp -d)
holder=
cleanup() {
  local status=$?
  if [[ -n $holder ]]; then
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -m 755 "$work/bin" "$work/refusing-sudo"
mkdir -m 777 "$work/calls"

cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = ffmpeg ] && exit 1
printf 'install ok installed all\n'
STUB
cat >"$work/bin/dpkg" <<'STUB'
#!/bin/sh
[ "$1" = --print-architecture ] && echo amd64
exit 0
STUB
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
case " \$* " in
  *" update "*|*" -s "*|*" --print-uris "*) exec /usr/bin/apt-get "\$@" ;;
esac
echo "apt-get \$*" >> "$work/calls/apt-get"
exit 100
STUB
# sudo as it answers a user who may not use it without a password, and no terminal to ask on.
cat >"$work/refusing-sudo/sudo" <<STUB
#!/bin/sh
echo "sudo \$*" >> "$work/calls/sudo"
echo "sudo: a password is required" >&2
exit 1
STUB
chmod 755 "$work/bin/"* "$work/refusing-sudo/sudo"

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then
    printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

case "${1:-}" in
  without-root)
    as_user=()
    if ((EUID == 0)); then
      command -v setpriv >/dev/null || { echo "skipped: setpriv is needed to run as nobody"; exit 77; }
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    # The user may not be able to reach the checkout (a clone in a private
    # folder), so it runs a copy of the script.
    install -m 755 "$setup" "$work/setup.sh"
    setup="$work/setup.sh"
    want="scripts/setup.sh: installing needs root, or sudo with the right to use it; missing Debian packages: ffmpeg"
    for path in "$work/bin" "$work/refusing-sudo:$work/bin"; do
      status=0
      "${as_user[@]}" env -i PATH="$path" /bin/bash "$setup" >"$work/out" 2>"$work/err" </dev/null || status=$?
      check "status with PATH=$path" 1 "$status"
      check "standard error with PATH=$path" "$want" "$(cat "$work/err")"
      check "standard output with PATH=$path" "" "$(cat "$work/out")"
    done
    check "apt-get never called" "" "$(cat "$work/calls/apt-get" 2>/dev/null)"
    check "sudo asked only whether it may go ahead" "sudo -n true" "$(cat "$work/calls/sudo" 2>/dev/null)"
    ;;
  apt-busy)
    ((EUID == 0)) || { echo "skipped: holding apt's locks needs root"; exit 77; }
    command -v python3 >/dev/null || { echo "skipped: python3 holds the locks"; exit 77; }
    # apt locks with fcntl, so the locks are held that way.
    python3 -c '
import fcntl, os, sys, time
for path in ("/var/lib/dpkg/lock-frontend", "/var/lib/apt/lists/lock"):
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o640)
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit(3)
print("held", flush=True)
time.sleep(60)' >"$work/held" &
    holder=$!
    for _ in $(seq 50); do [[ -s $work/held ]] && break; kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
    [[ -s $work/held ]] || { echo "skipped: apt is in use by another program right now"; exit 77; }
    status=0
    MASK13_APT_LOCK_TIMEOUT=3 PATH="$work/bin:$PATH" bash "$setup" >"$work/out" 2>"$work/err" </dev/null || status=$?
    check "status" 1 "$status"
    check "standard output" "" "$(cat "$work/out")"
    check "first line: it waits" \
      "scripts/setup.sh: another program is using apt; waiting for it to finish (at most 3 s)" "$(sed -n 1p "$work/err")"
    log=$(sed -n 's/^scripts\/setup.sh: apt-get update failed; the end of its output (all of it in \(.*\)):$/\1/p' "$work/err")
    check "second line: it gave up, naming the log" "yes" "$([[ -n $log && -f $log ]] && echo yes)"
    check "the log's end names the lock" "yes" "$(grep -q 'Could not get lock' "$work/err" && echo yes)"
    check "apt-get install never reached" "" "$(cat "$work/calls/apt-get" 2>/dev/null)"
    [[ -n $log ]] && rm -f "$log"
    ;;
  other-cpu)
    # dpkg says which CPU this is; ffmpeg, the Windows packages and the cross
    # compiler for s390x are missing, and apt has no s390x compiler. apt-get
    # answers the dry runs and records what it is asked to install.
    mkdir -m 755 "$work/cpu"
    cat >"$work/cpu/dpkg" <<'STUB'
#!/bin/sh
[ "$1" = --print-architecture ] && { echo "$MASK13_TEST_ARCH"; exit 0; }
[ "$1" = --print-foreign-architectures ] && exit 0
exit 2
STUB
    cat >"$work/cpu/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
case "$last" in ffmpeg|wine64|g++-mingw-w64-x86-64-posix|g++-s390x-linux-gnu) exit 1 ;; esac
printf 'install ok installed all\n'
STUB
    cat >"$work/cpu/apt-cache" <<'STUB'
#!/bin/sh
[ "$2" = g++-s390x-linux-gnu ] && exit 0
printf '%s:
  Installed: (none)
  Candidate: 1.0-1
' "$2"
STUB
    cat >"$work/cpu/apt-get" <<STUB
#!/bin/sh
case " \$* " in
  *" update "*) exit 0 ;;
  *" --print-uris "*) exit 0 ;;
  *" -s "*) shift 3; for p; do echo "Inst \$p"; done; exit 0 ;;
esac
echo "\${*#-o DPkg::Lock::Timeout=*[0-9] }" >> "$work/calls/install"
STUB
    # Where this runs without root: a sudo that lets the script go ahead.
    printf '#!/bin/sh\n[ "$1" = -n ] && shift\nexec "$@"\n' >"$work/cpu/sudo"
    chmod 755 "$work/cpu/"*
    me=scripts/setup.sh
    #   CPU   | what it says, lines joined by "^"                                   | what it installs
    cases=(
      "arm64 | $me: on arm64 the Windows programs and their tests are left out: wine64 runs them on amd64 alone^$me: Debian has no g++-s390x-linux-gnu for arm64: left out, with the parts that need them^$me: installing 1 Debian packages, 0 kB to download | install -y --no-install-recommends ffmpeg"
      "amd64 | $me: Debian has no g++-s390x-linux-gnu for amd64: left out, with the parts that need them^$me: installing 3 Debian packages, 0 kB to download | install -y --no-install-recommends g++-mingw-w64-x86-64-posix ffmpeg wine64"
    )
    for row in "${cases[@]}"; do
      IFS='|' read -r arch said installed <<<"$row"
      arch=$(echo $arch) installed=$(echo $installed) said=$(echo "$said" | sed 's/ *$//; s/^ *//')
      rm -f "$work/calls/install"
      status=0
      env -i PATH="$work/cpu:/usr/bin:/bin" MASK13_TEST_ARCH="$arch" bash "$setup" >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
      check "$arch: status" 0 "$status"
      check "$arch: standard error" "${said//^/$'\n'}" "$(cat "$work/err")"
      check "$arch: standard output" "" "$(cat "$work/out")"
      check "$arch: what apt-get installs" "$installed" "$(cat "$work/calls/install" 2>/dev/null)"
    done
    ;;
  *)
    echo "usage: setup_test.sh without-root|apt-busy|other-cpu" >&2
    exit 2
    ;;
esac
((failures == 0)) && echo "passed: $1"
exit $((failures > 0))
