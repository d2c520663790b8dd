# Sourced by the jalv tests, with $bundle set: a private JACK server on the dummy driver
# (named $JACK_DEFAULT_SERVER), the stereo plug-in in jalv's console reading commands from
# descriptor 7 and writing to $work/jalv.log, and jack_simple_client's sine into its input.
# Everything started is stopped, and $work removed, on exit.
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
work=$(mktemp -d)
export HOME=$work JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
pids=()
cleanup() {
    # The server is stopped politely, so it takes its entry out of JACK's shared registry.
    for pid in "${pids[@]:1}"; do kill -KILL "$pid" 2> /dev/null || true; done
    kill "${pids[0]}" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
jack_lsp > /dev/null 2>&1 || { echo "FAIL: the JACK server did not start:"; cat "$work/jackd.log"; exit 1; }

mkfifo "$work/commands"
exec 7<> "$work/commands"
# jalv's console answers through stdio, which a file would buffer until jalv exits.
stdbuf -oL jalv -n kelvane https://solvarin.com/plugins/kelvane < "$work/commands" > "$work/jalv.log" 2>&1 &
pids+=($!)
jack_simple_client > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    jack_lsp | grep -q '^kelvane:in_l$' && jack_lsp | grep -q '^jack_simple_client:output1$' && break
    sleep 0.2
done
jack_connect jack_simple_client:output1 kelvane:in_l
jack_connect jack_simple_client:output2 kelvane:in_r
