#!/usr/bin/env bash
# Runs the Windows executable under Wine 10 in the Debian 13 root (scripts/debian-13-root), as
# an unprivileged user, on a private PulseAudio and X display started inside: see
# wine10/checks.py for what is checked. The logs of a failed run are kept and named.
# Usage: wine10_check.sh path/to/audio-passthrough.exe [CHECK...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
exe=$(realpath "$1")
root_script="$here/../../scripts/debian-13-root"

if [ ! -e "$("$root_script" path)/usr/bin/wine" ]; then
  echo "Windows checks under Wine 10 skipped: there is no Debian 13 root (scripts/setup --windows makes it)"
  exit 0
fi

if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "Windows checks under Wine 10 skipped: entering the Debian 13 root needs root or sudo without a password"
  exit 0
fi

# The instruments first, on known signals and known traces.
for instrument in tone wine_trace; do
  if ! python3 "$here/wine10/${instrument}_test.py" 2>"$(dirname "$exe")/$instrument-test.log"; then
    echo "FAIL: the $instrument reading failed its own test: $(cat "$(dirname "$exe")/$instrument-test.log")" >&2
    exit 1
  fi
done

work=$(mktemp -d "$(dirname "$exe")/wine10-check.XXXXXX")
mkdir "$work/program" "$work/logs"
cp "$exe" "$work/program/"
chown -R 1000:1000 "$work/logs" 2>/dev/null || chmod 777 "$work/logs"

status=0
"$root_script" run --bind "$here/wine10:/tmp/checks" --bind "$work/program:/tmp/program" \
  --bind "$work/logs:/tmp/logs" -- \
  python3 /tmp/checks/checks.py "/tmp/program/$(basename "$exe")" /tmp/logs "${@:2}" || status=$?
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
else
  echo "FAIL: the Windows checks under Wine 10 failed (status $status); their logs are in $work/logs" >&2
fi
exit "$status"
