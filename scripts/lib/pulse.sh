# Sourced by the demo, the screenshots and the window tests.
#
# start_private_pulseaudio DIR: when no sound server answers, starts a
# PulseAudio of our own in DIR with a silent speaker and microphone and points
# this shell's programs at it, so the classroom's voice connection has devices
# to open. Sets PRIVATE_PULSE_PID (empty when an existing server is used).
start_private_pulseaudio() {
  local dir=$1
  PRIVATE_PULSE_PID=
  mkdir -p "$dir"
  # Asking whether a server runs must not start one behind our back.
  echo "autospawn = no" >"$dir/client.conf"
  export PULSE_CLIENTCONFIG=$dir/client.conf
  if pactl info >/dev/null 2>&1 || ! command -v pulseaudio >/dev/null; then return 0; fi
  mkdir -p "$dir/run" "$dir/state"
  PULSE_RUNTIME_PATH=$dir/run PULSE_STATE_PATH=$dir/state \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
      --load="module-null-sink sink_name=silence" \
      --load="module-null-source source_name=quiet" >"$dir/pulseaudio.log" 2>&1 &
  PRIVATE_PULSE_PID=$!
  export PULSE_SERVER=unix:$dir/native
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "warning: no sound server could be started; see $dir/pulseaudio.log" >&2
}
