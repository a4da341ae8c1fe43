#!/usr/bin/env bash
# scripts/setup.sh and what apt would do, with stand-ins for apt-get, dpkg and
# dpkg-query that record each call and change nothing:
#   - a package of another architecture (libfoo:arm64) adds that architecture
#     to dpkg's before apt reads the lists, and where the lists then cannot be
#     read takes it away again;
#   - an install whose plan removes a package is not made, and says which.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/scripts/common.sh"
mkdir "$work/bin" "$work/tmp"

# $work/update: what update does (ok or fail); $work/plan: the dry run's lines.
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
case " \$* " in
  *" -s "*) cat "$work/plan"; exit 0 ;;
  *" --print-uris "*) exit 0 ;;
  *" update "*) echo "apt-get update" >>"$work/calls"
    [ "\$(cat "$work/update")" = ok ] && exit 0
    echo "E: Failed to fetch http://deb.example/dists/bookworm/main/binary-arm64/Packages 404 Not Found"; exit 100 ;;
esac
echo "apt-get \$*" >>"$work/calls"
exit 0
STUB
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
case "$last" in ffmpeg|libfoo:arm64) exit 1 ;; esac
printf 'install ok installed all\n'
STUB
cat >"$work/bin/dpkg" <<STUB
#!/bin/sh
case "\$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) ;;
  *) echo "dpkg \$*" >>"$work/calls" ;;
esac
STUB
chmod 755 "$work/bin/"*

# the set-up's set | update | the plan's lines (";" between) | calls, in order (";" between) | status | what standard error says
cases=(
  "package-arm64|fail|Inst libfoo:arm64|dpkg --add-architecture arm64;apt-get update;dpkg --remove-architecture arm64|1|scripts/setup.sh: took arm64 away from dpkg's architectures again"
  "test|ok|Inst ffmpeg;Remv gcc-multilib [4:12.2.0-3];Remv libcgif-dev [0.3.0-1]|apt-get update|1|scripts/setup.sh: installing ffmpeg would remove Debian packages (gcc-multilib libcgif-dev); nothing was installed"
  "test|ok|Inst ffmpeg|apt-get update;apt-get -o DPkg::Lock::Timeout=N install -y --no-install-recommends ffmpeg|0|scripts/setup.sh: installing 1 Debian packages, 0 kB to download"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r set update plan calls want_status want_line <<<"$entry"
  # The arm64 set asks only for the package of the stand-ins' that is missing.
  sed -e 's/^ARM64_PACKAGES=(/ARM64_PACKAGES=(libfoo:arm64)\nunused=(/' "$root/scripts/setup.sh" >"$work/setup.sh"
  echo "$update" >"$work/update"
  tr ';' '\n' <<<"$plan" >"$work/plan"
  rm -f "$work/calls"
  status=0
  PATH="$work/bin:$PATH" TMPDIR="$work/tmp" bash "$work/setup.sh" "$set" >"$work/out" 2>"$work/err" </dev/null ||
    status=$?
  what="setup.sh $set, update $update, plan '$plan'"
  [[ $status == "$want_status" ]] || fail "$what: status $status, not $want_status:" "$(cat "$work/err")"
  # (the time left to wait for apt's lock, in whole seconds, as N)
  got_calls=$(paste -sd ';' "$work/calls" 2>/dev/null | sed 's/Timeout=[0-9]*/Timeout=N/g' || true)
  [[ $got_calls == "$calls" ]] || fail "$what: calls" "$got_calls"
  grep -qF -- "$want_line" "$work/err" || fail "$what: standard error lacks '$want_line':" "$(cat "$work/err")"
  rm -rf "$work/tmp/"*
done
((failures == 0)) && echo "passed"
exit $((failures > 0))
