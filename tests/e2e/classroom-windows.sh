#!/usr/bin/env bash
# Two classroom windows and one attendee without a window meet in the demo
# room of a real server, on a display of their own. Keys are typed into the
# windows as a person would; what a window shows is read back through the
# clipboard (Ctrl+A, Ctrl+C), what the windowless attendee sees from its log.
#
# usage: classroom-windows.sh KOVIRA-LIVE KOVIRA-SERVER
# Exit 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -euo pipefail
live=$1
server=$2

for tool in Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps)"; exit 77; }
done

work=$(mktemp -d /tmp/kovira-e2e.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # KOVIRA_E2E_SHOT=file.png keeps a picture of the screen at the failure.
  if [[ -n ${KOVIRA_E2E_SHOT:-} ]] && command -v import >/dev/null; then import -window root "$KOVIRA_E2E_SHOT" || true; fi
  for log in "$work"/*.log; do echo "--- $(basename "$log")"; tail -n 20 "$log"; done >&2
  exit 1
}
# Polls a command every 0.2 s for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# ---- a display, a home and a server of our own
Xvfb -displayfd 3 -screen 0 2300x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
# Silent sound devices, so each window's voice connection comes up.
source "$(dirname "$0")/../../scripts/lib/pulse.sh"
start_private_pulseaudio "$work/pulse"
[[ -n $PRIVATE_PULSE_PID ]] && pids+=("$PRIVATE_PULSE_PID")
unset QT_QPA_PLATFORMTHEME

"$server" --demo --port 0 >"$work/links" 2>"$work/server.log" &
pids+=($!)
links_ready() { [[ $(grep -c kov8join "$work/links") -ge 3 ]]; }
wait_for 10 links_ready || fail "the demo server did not start"
moderator_link=$(sed -n 's/^moderator: //p' "$work/links" | head -n 1)
mapfile -t participant_links < <(sed -n 's/^participant: //p' "$work/links")
port=$(sed -n 's|^moderator: kov8join://[^,]*,\([0-9]*\),.*|\1|p' "$work/links" | head -n 1)

# ---- the attendees: the moderator first, so that everybody's arrival reaches it
window_of() { xdotool search --onlyvisible --pid "$1" --name "^Kovira LMS \\| $2" | head -n 1; }
start_window() { # pid-variable name link x
  "$live" "$3" >"$work/$1.log" 2>&1 &
  pids+=($!)
  printf -v "$1" '%s' "$!"
}
start_window moderator_pid moderator "$moderator_link"
wait_for 20 window_of "$moderator_pid" "Demo Moderator" || fail "the moderator's window did not open"
moderator_win=$(window_of "$moderator_pid" "Demo Moderator")
start_window pupil_pid pupil "${participant_links[0]}"
wait_for 20 window_of "$pupil_pid" "Demo Participant 1" || fail "the participant's window did not open"
pupil_win=$(window_of "$pupil_pid" "Demo Participant 1")
"$live" --headless "${participant_links[1]}" >"$work/headless.log" 2>&1 &
pids+=($!)

# Side by side, at the designed size, so clicks land where they are meant to.
xdotool windowsize "$moderator_win" 1079 661 windowmove "$moderator_win" 0 0
xdotool windowsize "$pupil_win" 1079 661 windowmove "$pupil_win" 1200 0

caption_is() { [[ $(xdotool getwindowname "$1") == "$2" ]]; }
check_caption() { # window name count
  local expected="Kovira LMS | $2 | [1001] Demo classroom | 127.0.0.1:$port | $3 Attendees"
  wait_for 20 caption_is "$1" "$expected" || fail "caption of $2 is \"$(xdotool getwindowname "$1")\""
}
check_caption "$moderator_win" "Demo Moderator" 3
check_caption "$pupil_win" "Demo Participant 1" 3
sleep 1 # the chat input shows once the room's chat status has arrived

# Window-relative places in the chat column (toolbar 48 px, column 290 px).
chat_input_y=$((661 - 20))
messages_y=520
# There is no window manager: the keyboard goes to the window under the pointer.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }
# The text of a window's chat box, through the clipboard.
chat_text() {
  click_at "$1" 150 "$messages_y"
  xdotool key ctrl+a ctrl+c
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}
chat_contains() { chat_text "$1" | grep -qF -- "$2"; }
# A right click on an attendee row; returns once the menu is on the screen.
windows_of() { xdotool search --onlyvisible --pid "$1" --name '.*' | wc -l; }
open_row_menu() { # pid window row-y
  local before
  before=$(windows_of "$1")
  click_at "$2" 150 "$3" 3
  more_windows() { [[ $(windows_of "$1") -gt $2 ]]; }
  wait_for 10 more_windows "$1" "$before" || fail "the attendee menu did not open"
}
# Types a text into the input box of that caption that the process opened, and presses OK.
input_box() { xdotool search --onlyvisible --pid "$1" --name "^$2\$" | head -n 1; }
answer_input_box() { # pid caption text
  wait_for 10 input_box "$1" "$2" || fail "the box \"$2\" did not open"
  local box
  box=$(input_box "$1" "$2")
  xdotool mousemove --window "$box" 20 10
  sleep 0.3
  xdotool type --delay 30 "$3"
  xdotool key Return
}

# ---- a public line typed in one window appears in the other
click_at "$pupil_win" 150 "$chat_input_y"
xdotool type --delay 30 "Hello from the back row :-)"
xdotool key Return
wait_for 10 chat_contains "$moderator_win" "Hello from the back row" ||
  fail "the public line did not reach the moderator's window"
wait_for 10 grep -qF "chat: Demo Participant 1: Hello from the back row" "$work/headless.log" ||
  fail "the public line did not reach the third attendee"

# ---- a private message from the row menu reaches only its recipient
# Rows are 38 px under the 40-px header: the moderator, then the participants.
pupil_row_y=$((40 + 38 + 19))
open_row_menu "$moderator_pid" "$moderator_win" "$pupil_row_y"
xdotool key Down Return # the first enabled item: "Send Private Message"
answer_input_box "$moderator_pid" "Send a Private Message" "see me after class"
# A public line after it: once that has arrived, the private one would have too.
click_at "$moderator_win" 150 "$chat_input_y"
xdotool type --delay 30 "Homework is on the board"
xdotool key Return
wait_for 10 grep -qF "Homework is on the board" "$work/headless.log" || fail "the public line did not arrive"
wait_for 10 chat_contains "$pupil_win" "see me after class" || fail "the private message did not reach its recipient"
chat_contains "$pupil_win" "Demo Moderator » to me (private)" || fail "the private message has no private header"
if grep -qF "see me after class" "$work/headless.log"; then fail "the private message reached a third attendee"; fi

# ---- the moderator removes the participant, who is told so and leaves
open_row_menu "$moderator_pid" "$moderator_win" "$pupil_row_y"
xdotool key Up Return # the last item: "Remove from Session"
answer_input_box "$moderator_pid" "Kick Reason" "class is over"

wait_for 10 input_box "$pupil_pid" "Kovira Live Virtual Classroom" || fail "the participant's window shows no removal message"
box=$(input_box "$pupil_pid" "Kovira Live Virtual Classroom")
xdotool mousemove --window "$box" 20 10
sleep 0.3
xdotool key ctrl+c
shown=$(xclip -o -selection clipboard | tr -d '\r')
expected=$'You\'ve just been removed from the session by Demo Moderator\nReason: class is over'
[[ "$shown" == "$expected" ]] || fail "the removal message reads \"$shown\""
xdotool key Return
pupil_gone() { ! kill -0 "$pupil_pid" 2>/dev/null; }
wait_for 10 pupil_gone || fail "the removed participant's program did not end"
check_caption "$moderator_win" "Demo Moderator" 2
echo "PASS: chat, private message, removal and captions"
