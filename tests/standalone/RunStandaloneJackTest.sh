#!/usr/bin/env bash
# The standalone application as a JACK user runs it, on a private JACK server with the
# dummy driver (no sound card) and a private X display:
#   1. at its first start it joins the running server, registers its ports and connects
#      them; a sine sent through it comes back processed;
#   2. the server stops while it plays: it says so, keeps running, quits cleanly on a
#      termination signal and keeps its settings (JACK, the effect's state);
#   3. no server at the next start: it says so, keeps running, and keeps JACK as the choice;
#   4. the server stops again while it plays: the offer to use ALSA (taken with Return)
#      switches to an ALSA device (a discarding one from ~/.asoundrc, as there is no card);
#   5. --audio-system jack brings it back to JACK.
# usage: RunStandaloneJackTest.sh STANDALONE LOOP_CHECK WORK_DIR
set -euo pipefail
app="$1"
loop_check="$2"
work="$3"

rm -rf "$work"
mkdir -p "$work/home/.config"
export HOME="$work/home"
export JACK_DEFAULT_SERVER="dazeduv-test-$$"
settings="$HOME/.config/Dazeduv.settings"

# a user who has unmuted the input once (it starts muted, against feedback from a microphone)
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
# an ALSA device that needs no sound card: it takes everything and discards it
cat >"$HOME/.asoundrc" <<'ALSA'
pcm.dazeduvtest {
    type null
    hint { show on description "Discards everything" }
}
ALSA

jack_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$jack_pid" ] && kill -KILL "$jack_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  for log in "$work"/app-*.log; do [ -f "$log" ] && { echo "--- $log"; cat "$log"; }; done
  exit 1
}

# waits up to $1 seconds for the command after it to succeed
wait_for() {
  local tries=$(( $1 * 5 )); shift
  for (( i = 0; i < tries; ++i )); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}

start_jack() {
  jackd --no-realtime -d dummy -r 48000 -p 256 -C 2 -P 2 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  wait_for 10 jack_lsp system:playback_1 || fail "the JACK server did not start: $(cat "$work/jackd.log")"
}

stop_jack() {
  kill -TERM "$jack_pid"
  wait "$jack_pid" || true
  jack_pid=""
}

start_app() {
  local log="$work/app-$1.log"; shift
  "$app" "$@" >"$log" 2>&1 &
  app_pid=$!
  current_log="$log"
}

said() { grep -qF "$1" "$current_log"; }
has_ports() { for port in in_1 in_2 out_1 out_2; do jack_lsp "Dazeduv:$port" | grep -q "Dazeduv:$port" || return 1; done; }
saved_type() { grep -o 'deviceType="[A-Z]*"' "$settings" | head -1 | cut -d'"' -f2; }

# waits for the application to say something, shows it, and checks it keeps running after it
says_and_keeps_running() {
  local message="$1" shown="$2" why="$3"
  wait_for 10 said "$message" || fail "it did not say that $why"
  grep -F "$shown" "$current_log" | sed 's/^/   /'
  sleep 2
  kill -0 "$app_pid" || fail "it did not keep running when $why"
}

expect_saved() {
  [ "$(saved_type)" = "$1" ] || fail "the saved audio system is '$(saved_type)', not $1"
}

quit_app() {
  kill -TERM "$app_pid"
  wait_for 20 bash -c "! kill -0 $app_pid" || fail "it did not quit within 20 s of a termination signal"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "it quit with status $status"
  echo "   quit on a termination signal: exit status 0"
}

echo "== 1. first start with a JACK server running"
start_jack
start_app 1
wait_for 20 has_ports || fail "Dazeduv registered no ports in_1, in_2, out_1, out_2"
jack_lsp -c | sed 's/^/   /'
loop_status=0
"$loop_check" Dazeduv 2 >"$work/loop.txt" 2>&1 || loop_status=$?
sed 's/^/   /' "$work/loop.txt"
[ "$loop_status" -eq 0 ] || fail "the signal did not come back processed"

echo "== 2. the server stops while it plays"
stop_jack
says_and_keeps_running "The JACK server has stopped" "dazeduv: The JACK server" "the server stopped"
quit_app
expect_saved JACK
grep -q 'name="filterState"' "$settings" || fail "the effect's state was not saved"
echo "   settings kept: audio system $(saved_type), the effect's state saved"

echo "== 3. no JACK server at the next start"
start_app 3
says_and_keeps_running "No JACK server is running" "dazeduv: No JACK" "no JACK server runs"
quit_app
expect_saved JACK
echo "   settings kept: audio system $(saved_type)"

echo "== 4. the server comes back, stops again, and the user takes ALSA"
start_jack
start_app 4
wait_for 20 has_ports || fail "it did not join the server again"
stop_jack
wait_for 10 said "The JACK server has stopped" || fail "it did not say that the server stopped"
sleep 1
xdotool key Return
wait_for 10 said "plays through the ALSA device" || fail "it did not switch to ALSA"
grep -F "plays through the ALSA" "$current_log" | sed 's/^/   /'
quit_app
expect_saved ALSA
echo "   settings now: audio system $(saved_type)"

echo "== 5. --audio-system jack with the server running"
start_jack
start_app 5 --audio-system jack
wait_for 20 has_ports || fail "--audio-system jack did not join the server"
echo "   ports registered"
quit_app
expect_saved JACK
stop_jack
echo "== passed"
