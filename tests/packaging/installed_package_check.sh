#!/usr/bin/env bash
# The Debian package as a user of a system gets it, run inside a throwaway root of that system
# as root (scripts/debian-13-root run --throwaway --as-root): installed by apt, then both
# commands run by an unprivileged user on a private PulseAudio whose devices carry the
# program's names. Usage: installed_package_check.sh PATH/TO/PACKAGE.deb USER
set -euo pipefail
deb=$(realpath "$1")
user=$2

if ! apt-get install -y -q "$deb" >/tmp/apt.log 2>&1; then
  cat /tmp/apt.log >&2
  echo "FAIL: apt could not install the package" >&2
  exit 1
fi

export USER_RUNTIME=/tmp/installed-check
mkdir -m 700 "$USER_RUNTIME"
chown "$user:" "$USER_RUNTIME"
exec setpriv --reuid="$user" --regid="$user" --clear-groups \
  env -i HOME="$USER_RUNTIME" XDG_RUNTIME_DIR="$USER_RUNTIME" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY= \
  bash -c '
  set -euo pipefail
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=feed" \
    --load="module-remap-source source_name=frontmic master=feed.monitor source_properties=device.description='"'"'Front\ Mic\ (IDT\ High\ Definition\ Audio\ CODEC)'"'"'" \
    --load="module-null-sink sink_name=speakers sink_properties=device.description='"'"'Speakers/HP\ (IDT\ High\ Definition\ Audio\ CODEC)'"'"'" \
    2>"$HOME/pulseaudio.log" &
  server=$!
  trap "kill $server" EXIT
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

  listing=$(audio-passthrough-devices)
  for device in "Front Mic (IDT High Definition " "Speakers/HP (IDT High Definitio"; do
    if ! grep -qF "* 31 \"$device\" " <<<"$listing"; then
      echo "FAIL: the installed devices command does not mark \"$device\":" >&2
      echo "$listing" >&2
      exit 1
    fi
  done

  status=0
  output=$(setsid --wait audio-passthrough </dev/null 2>"$HOME/program.err") || status=$?
  if [ "$status" -ne 0 ] || [ -s "$HOME/program.err" ] ||
     [ "$(tail -n 2 <<<"$output")" != "You must be listening to something!!!
Close the window to exit or hit any key" ]; then
    echo "FAIL: the installed program did not reach its prompt with sound (status $status):" >&2
    echo "$output" >&2
    cat "$HOME/program.err" >&2
    exit 1
  fi
  echo "The package installed with apt and ran: $(dpkg-query -W -f="\${Package} \${Version}" audio-passthrough)"'
