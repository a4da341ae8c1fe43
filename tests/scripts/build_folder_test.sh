#!/usr/bin/env bash
# The scripts and the folders they build in, and the set-up's one wait for apt.
#   build_folder_test.sh locks        two scripts at once in one clone never configure or
#                                     build one folder together (stand-in CMake, CTest, cpack)
#   build_folder_test.sh unwritable   run.sh where build/ is not the user's to write: one line
#   build_folder_test.sh odd-paths    package.sh in a clone whose path holds ' and $ makes the
#                                     packages (a real build); one holding " is refused in one line
#   build_folder_test.sh apt-wait     setup.sh waits for apt at most MASK13_APT_LOCK_TIMEOUT in all
#                                     (stand-in apt-get, dpkg-query and dpkg)
# Exit status 77: the case cannot run here.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/scripts/common.sh"
chmod 755 "$work"

# A clone of the scripts alone at TREE, whose set-up does nothing.
stub_clone() {
  local tree=$1
  mkdir -p "$tree/scripts/lib" "$tree/platform/web"
  cp "$root"/scripts/*.sh "$tree/scripts/"
  cp "$root"/scripts/lib/*.sh "$tree/scripts/lib/"
  cp "$root/CMakePresets.json" "$tree/"
  printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup.sh"
  printf 'pass\n' >"$tree/platform/web/serve.py"
  chmod 755 "$tree/scripts/"*.sh
}

case "${1:-}" in
  locks)
    # CMake, CTest and cpack as stand-ins: each notes the folder it works in
    # (the -B, --preset's or the current one), marks it busy till the test
    # lets it go on, and notes an overlap when another one is busy there already.
    tree="$work/clone"
    stub_clone "$tree"
    mkdir "$work/bin"
    cat >"$work/bin/busy" <<'STUB'
#!/bin/bash
dir=.
prev=
for a; do
  case "$prev" in
    -B|--build|--test-dir) dir=$a ;;
    --preset)
      case "$a" in default|run) dir=build ;; sanitize) dir=build-sanitize ;; web) dir=build-web ;; esac ;;
  esac
  prev=$a
done
[[ $dir == . && $PWD == */build-package* ]] && dir=$PWD
mkdir -p "$dir"
if ! mkdir "$dir/.busy" 2>/dev/null; then echo "$(basename "$0") $*" >>"$dir/overlaps"; fi
while [ ! -e "$GO_ON" ]; do sleep 0.1; done
sleep 0.2
mkdir -p "$dir/bin" "$dir/packages"
for p in envface litface depthface; do printf '#!/bin/sh\n' >"$dir/bin/$p"; chmod 755 "$dir/bin/$p"; done
touch "$dir/packages/mask13.deb" "$dir/packages/mask13.tar.gz"
rmdir "$dir/.busy" 2>/dev/null || true
STUB
    chmod 755 "$work/bin/busy"
    for tool in cmake ctest cpack; do ln -s busy "$work/bin/$tool"; done
    # first script and arguments | second | the folder they share
    cases=(
      "test.sh default|run.sh litface|build"
      "test.sh sanitize|test.sh sanitize|build-sanitize"
      "package.sh|package.sh|build-package"
      "web.sh 0|web.sh 0|build-web"
    )
    for entry in "${cases[@]}"; do
      IFS='|' read -r first second dir <<<"$entry"
      rm -rf "${tree:?}/build"* "$work/go-on"
      # The second starts while the first is in CMake (or the like) in the
      # folder, which goes on once the second says it waits (or after a minute).
      pids=()
      for run in "$first" "$second"; do
        read -r -a args <<<"$run"
        (cd "$tree" && DISPLAY=:99 PATH="$work/bin:$PATH" GO_ON="$work/go-on" \
          exec bash "scripts/${args[0]}" "${args[@]:1}") >/dev/null 2>>"$work/err" </dev/null &
        pids+=($!)
        for _ in $(seq 600); do [[ -d $tree/$dir/.busy ]] && break; sleep 0.1; done
      done
      for _ in $(seq 600); do grep -q 'waiting for it' "$work/err" 2>/dev/null && break; sleep 0.1; done
      touch "$work/go-on"
      for pid in "${pids[@]}"; do wait "$pid" || fail "$first and $second at once: one failed:" "$(cat "$work/err")"; done
      [[ -d $tree/$dir ]] || fail "$first and $second: nothing built in $dir/"
      [[ ! -e $tree/$dir/overlaps ]] ||
        fail "$first and $second configured or built in $dir/ at the same time:" "$(cat "$tree/$dir/overlaps")"
      grep -q "is building in $dir/; waiting for it to finish" "$work/err" ||
        fail "$first and $second: the second did not say it waits:" "$(cat "$work/err")"
      rm -f "$work/err"
    done
    ;;

  unwritable)
    # A build/ the user may not write in: another user's (as nobody where the
    # test is root), or one made read-only.
    tree="$work/clone"
    stub_clone "$tree"
    mkdir -m 777 "$work/calls"
    printf '#!/bin/sh\necho called >> "%s/calls/installed"\n' "$work" >"$tree/scripts/setup.sh"
    mkdir -m 755 "$tree/build"
    as_user=()
    if ((EUID == 0)); then
      command -v setpriv >/dev/null || { echo "skipped: setpriv is needed to run as nobody"; exit 77; }
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      chmod -R a+rX "$tree"
      want="scripts/run.sh: cannot build in $tree/build: build belongs to root and you may not write in it; remove it (as root), or work in a clone of your own"
    else
      chmod 555 "$tree/build"
      want="scripts/run.sh: cannot build in $tree/build: you may not write in build (read-only, or its permissions); make it writable (chmod u+w build) or remove it, then run this again"
    fi
    status=0
    (cd "$tree" && DISPLAY=:99 exec "${as_user[@]}" /bin/bash scripts/run.sh litface) \
      >"$work/out" 2>"$work/err" </dev/null || status=$?
    [[ $status == 1 ]] || fail "status $status, not 1"
    [[ $(cat "$work/err") == "$want" ]] || fail "standard error:" "$(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "standard output:" "$(cat "$work/out")"
    [[ ! -e $work/calls/installed ]] || fail "the set-up ran first"
    chmod 755 "$tree/build"
    ;;

  odd-paths)
    # The sources as committed, in a clone whose path holds a quote and a
    # dollar sign, made into packages by the real script.
    tree="$work/Bob's \$HOME/mask13"
    mkdir -p "$tree"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree") ||
      { echo "skipped: the sources are not a git checkout"; exit 77; }
    status=0
    (cd "$tree" && exec bash scripts/package.sh) >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [[ $status == 0 ]]; then
      deb=$(find "$tree/build-package/packages" -maxdepth 1 -name 'mask13_*.deb')
      [[ -n $deb ]] || fail "package.sh made no .deb in $tree/build-package/packages"
      contents=$(dpkg-deb --contents "$deb")
      grep -q '/usr/share/doc/mask13/changelog.gz$' <<<"$contents" || fail "the .deb has no changelog.gz"
      [[ $(ls -A "$work" | paste -sd '|') == "Bob's \$HOME|err|out" ]] ||
        fail "written beside the clone:" "$(ls -A "$work")"
    else
      fail "package.sh in $tree: status $status:" "$(tail -n 20 "$work/err")"
    fi

    # A double quote, which CMake's own checks cannot take: one line, before anything is set up.
    tree="$work/say \"cheese\"/mask13"
    stub_clone "$tree"
    printf '#!/bin/sh\necho called >> "%s/installed"\n' "$work" >"$tree/scripts/setup.sh"
    for script in package.sh run.sh test.sh; do
      status=0
      (cd "$tree" && DISPLAY=:99 exec bash "scripts/$script") >"$work/out" 2>"$work/err" </dev/null || status=$?
      want="scripts/$script: CMake cannot build in a folder whose path holds a double quote (\"): $tree; clone mask13 to a path without one"
      [[ $status == 1 ]] || fail "$script in $tree: status $status, not 1"
      [[ $(cat "$work/err") == "$want" ]] || fail "$script in $tree: standard error:" "$(cat "$work/err")"
      [[ ! -e $work/installed ]] || fail "$script in $tree: the set-up ran first"
    done
    ;;

  apt-wait)
    # apt as another program's for 3 s from the first update, and then
    # another's again for the install: update cannot get its lock (and gives
    # up at once, as apt does), and install says it waits, as apt does, then
    # fails after a second. Each call is noted with the time it began and the
    # DPkg::Lock::Timeout it was given.
    mkdir "$work/bin"
    cat >"$work/bin/apt-get" <<STUB
#!/bin/bash
now=\$(date +%s.%N)
timeout=
for a; do [[ \$a == DPkg::Lock::Timeout=* ]] && timeout=\${a#*=}; done
case " \$* " in
  *" -s "*) echo "Inst ffmpeg (7:5.1 Debian [amd64])"; exit 0 ;;
  *" --print-uris "*) exit 0 ;;
  *" update "*)
    echo "update \$now \$timeout" >>"$work/calls"
    [[ -e "$work/free-at" ]] || awk -v now="\$now" 'BEGIN { printf "%.3f\n", now + 3 }' >"$work/free-at"
    if awk -v now="\$now" -v free="\$(cat "$work/free-at")" 'BEGIN { exit !(now < free) }'; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)"
      exit 100
    fi
    exit 0 ;;
  *" install "*)
    echo "install \$now \$timeout" >>"$work/calls"
    echo "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)"
    sleep 1
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)"
    exit 100 ;;
esac
exit 100
STUB
    cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = ffmpeg ] && exit 1
printf 'install ok installed all\n'
STUB
    printf '#!/bin/sh\n[ "$1" = --print-architecture ] && echo amd64\nexit 0\n' >"$work/bin/dpkg"
    printf '#!/bin/sh\n[ "$1" = -n ] && shift\nexec "$@"\n' >"$work/bin/sudo"
    chmod 755 "$work/bin/"*
    setting=20
    status=0
    MASK13_APT_LOCK_TIMEOUT=$setting PATH="$work/bin:$PATH" bash "$root/scripts/setup.sh" \
      >"$work/out" 2>"$work/err" </dev/null || status=$?
    [[ $status == 1 ]] || fail "status $status, not 1 (the install never got the lock)"
    grep -q 'apt-get install failed' "$work/err" || fail "standard error:" "$(cat "$work/err")"
    [[ $(grep -c 'waiting for it to finish' "$work/err") == 1 ]] || fail "the wait was not said once:" "$(cat "$work/err")"
    grep -q '^install ' "$work/calls" 2>/dev/null || fail "the install was never tried: $(cat "$work/calls" 2>/dev/null)"
    # Where each install began, plus what it was allowed to wait, is within
    # the one wait that began with the first update: never later than the
    # setting (a second's grace for the whole seconds the script counts in),
    # or it may not wait at all.
    start=$(awk 'NR == 1 { print $2 }' "$work/calls" 2>/dev/null)
    while read -r _ at timeout; do
      awk -v s="$start" -v at="$at" -v t="$timeout" -v setting="$setting" \
        'BEGIN { exit !(t == 0 || at - s + t <= setting + 1) }' ||
        fail "an install may wait ${timeout} s from $(awk -v s="$start" -v at="$at" 'BEGIN { printf "%.1f", at - s }') s" \
          "after the first update: more than $setting s in all"
    done < <(grep '^install ' "$work/calls" 2>/dev/null || true)
    ;;

  *)
    echo "usage: build_folder_test.sh locks|unwritable|odd-paths|apt-wait" >&2
    exit 2
    ;;
esac
((failures == 0)) && echo "passed: $1"
exit $((failures > 0))
