# Sourced by the Ardour host tests, with their arguments: LV2|VST3, kelvane-validate,
# kelvane-render and the plug-in's bundle (as format, validate, render and bundle): a
# private home with Ardour's configuration for that format (work, removed on exit), and
# runs of a Lua script in Ardour 7's headless session tool that tell a finished run from
# one that failed, died or hung.
format=$1 validate=$2 render=$3 bundle=$4
case $format in
    LV2 | VST3) ;;
    *) echo "usage: $(basename "$0") LV2|VST3 <kelvane-validate> <kelvane-render> <Kelvane.lv2 or Kelvane.vst3 bundle>" >&2; exit 2 ;;
esac
bundle="$(cd "$(dirname "$bundle")" && pwd)/$(basename "$bundle")"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
pid=
cleanup ()
{
    [ -n "$pid" ] && kill -KILL -- "-$pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home FORMAT=$format HOSTS_DIR=$here

if [ "$format" = LV2 ]; then
    # The built bundle, the system's plug-ins and the user presets Ardour saves in ~/.lv2.
    export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2:$HOME/.lv2"
else
    # Ardour looks for VST3 bundles in ~/.vst3 (and keeps user presets in ~/.vst3/presets),
    # but the headless tool only reads its cache of earlier scans (~/.cache/ardour7/vst):
    # Ardour's own scanner makes that entry first. Ardour takes the entry only when it is
    # newer than the plug-in's module, to the second.
    mkdir -p "$HOME/.vst3"
    ln -s "$bundle" "$HOME/.vst3/Kelvane.vst3"
    scanner=$(ls /usr/lib/ardour7/ardour-vst3-scanner /usr/lib/*/ardour7/ardour-vst3-scanner 2> /dev/null | head -1 || true)
    if [ -z "$scanner" ]; then
        echo "FAIL: Ardour's VST3 scanner (ardour-vst3-scanner) is not installed"
        exit 1
    fi
    LD_LIBRARY_PATH=$(dirname "$scanner") "$scanner" -q -f "$HOME/.vst3/Kelvane.vst3" > "$work/scan.log" 2>&1 || true
    module=$(ls "$bundle"/Contents/*-linux/Kelvane.so | head -1)
    cache=$(ls "$HOME"/.cache/ardour7/vst/*.v3i 2> /dev/null | head -1 || true)
    if [ -z "$cache" ]; then
        echo "FAIL: Ardour's VST3 scanner made no cache entry for the bundle:"; cat "$work/scan.log"
        exit 1
    fi
    if [ "$(stat -c %Y "$cache")" -le "$(stat -c %Y "$module")" ]; then
        touch -d "@$(($(stat -c %Y "$module") + 1))" "$cache"
    fi
fi

# Ardour finds Lua processors and export presets in its user configuration: the test
# signal, and
# a preset for 32-bit float WAV without dither, so two exports of the same audio are equal.
config=$HOME/.config/ardour7
mkdir -p "$config/scripts" "$config/export"
cp "$here/ardour-test-signal.lua" "$config/scripts/"
export EXPORT_PRESET=3f5b8a52-6c1e-4d0a-9b7e-0c2d4e6f8a10
cat > "$config/export/kelvane-test.format" <<'FORMAT'
<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="Kelvane test float" id="7c1f0e52-3b1a-4a55-9d7e-2f6c41a0b8d3" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="SR_Session"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
  </Processing>
</ExportFormatSpecification>
FORMAT
cat > "$config/export/kelvane-test.preset" <<PRESET
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$EXPORT_PRESET" name="Kelvane test">
  <ExportFormat id="7c1f0e52-3b1a-4a55-9d7e-2f6c41a0b8d3"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
PRESET

# One run of SCRIPT in Ardour, in its own process group, watched: a step (a preset saved or loaded)
# that has not returned after step_limit seconds, or a run still going after run_limit
# seconds, is a hang: Ardour is killed and the run is not repeated. A load takes well
# under a second; the limits are far above that, so a busy machine does not look hung.
# Sets $outcome to finished (the run printed its last step), failed (the script reported
# a FAIL), hung or died, and $detail to what goes with it.
step_limit=30 run_limit=150
# Seconds since boot: unlike the wall clock, not moved by a time sync during the run.
uptime_s () { cut -d. -f1 /proc/uptime; }
run_ardour ()
{
    local script=$1 log=$2 last_step=$3 started step step_started= now code=0
    started=$(uptime_s)
    # (A shell between, so a crash is an exit code here rather than a notice from bash.)
    setsid sh -c 'ardour7-lua "$0"; exit $?' "$script" < /dev/null > "$log" 2>&1 &
    pid=$!
    outcome=
    while kill -0 "$pid" 2> /dev/null; do
        sleep 0.2
        now=$(uptime_s)
        # The step begun last and not done yet, if any.
        step=$(awk '/^STEP /{s=$2} /^DONE /{if ($2 == s) s=""} END{print s}' "$log")
        if [ -z "$step" ]; then
            step_started=
        elif [ -z "$step_started" ]; then
            step_started=$now
        fi
        if [ -n "$step" ] && [ $((now - step_started)) -ge $step_limit ]; then
            outcome=hung detail="$step did not return within $step_limit s"
        elif [ $((now - started)) -ge $run_limit ]; then
            outcome=hung detail="Ardour did not finish within $run_limit s (last line: $(grep -v "^\[" "$log" | tail -1))"
        fi
        if [ "$outcome" = hung ]; then
            # Where the hung step waits, when gdb is at hand: the frames of the thread that
            # runs the script, from the plug-in's and Ardour's functions.
            local lua_pid
            lua_pid=$(pgrep -s "$pid" -x luasession | head -1 || true)
            if command -v gdb > /dev/null && [ -n "$step" ] && [ -n "$lua_pid" ]; then
                timeout 60 gdb -p "$lua_pid" -batch -ex "thread 1" -ex "bt 40" < /dev/null 2> /dev/null \
                    | grep -E "^#" | grep -iE "VST3|Steinberg|juce|load_state|load_preset|Mutex|lock" \
                    | sed -E 's/^(#[0-9]+) +0x[0-9a-f]+ in /\1 /; s/ \(.*\) (from|at) .*//' | head -12 > "$log.stack" || true
            fi
            kill -TERM -- "-$pid" 2> /dev/null || true
            sleep 2
            kill -KILL -- "-$pid" 2> /dev/null || true
            wait "$pid" 2> /dev/null || true
            pid=
            return
        fi
    done
    wait "$pid" 2> /dev/null || code=$?
    pid=
    if grep -q "^FAIL" "$log"; then
        outcome=failed detail=$(grep -m1 "^FAIL" "$log")
    elif grep -qx "$last_step" "$log"; then
        outcome=finished detail=$code
    else
        outcome=died detail="exit $code, last line: $(grep -v "^\[" "$log" | tail -1)"
    fi
}

# Ardour 7.3's export corrupts its own heap now and then (about one run in four here, also
# with an empty session and no plug-in): a run that died before its last step is
# repeated; one that hung is not. run_mode MODE SCRIPT LAST_STEP [fresh] runs SCRIPT with
# MODE until it prints LAST_STEP, into an empty EXPORT_DIR (and an empty SESSION_DIR when
# fresh), sets status to 1 on a failure and finished[MODE] when it finished; the run's
# log is $work/MODE.log.
attempts=4
status=0
declare -A finished
run_mode ()
{
    local mode=$1 script=$2 last_step=$3 fresh=${4:-} attempt
    export MODE=$mode
    for attempt in $(seq $attempts); do
        rm -rf "$EXPORT_DIR"
        mkdir -p "$EXPORT_DIR"
        [ -z "$fresh" ] || rm -rf "$SESSION_DIR"
        run_ardour "$script" "$work/$mode.log" "$last_step"
        case $outcome in
            finished)
                [ "$detail" = 0 ] || echo "note: Ardour finished $mode, then died on the way out (exit $detail)"
                break ;;
            failed)
                echo "FAIL $mode ($format): $detail"
                status=1
                break ;;
            hung)
                echo "FAIL $mode ($format): Ardour hung: $detail; killed, not repeated"
                if [ -s "$work/$mode.log.stack" ]; then
                    echo "  where it waited (gdb, innermost first):"; sed 's/^/    /' "$work/$mode.log.stack"
                fi
                status=1
                break ;;
            died)
                echo "note: Ardour died in $mode (exit ${detail#exit }) before finishing, run $attempt of $attempts" ;;
        esac
    done
    [ $outcome = died ] && { echo "FAIL $mode ($format): Ardour died in all $attempts runs"; status=1; }
    [ $outcome = finished ] && finished[$mode]=1
    return 0
}

# run_fresh MODE SCRIPT LAST_STEP: run_mode in a new session and export folder of its own
# ($work/session-MODE, $work/export-MODE); a run that did not finish ends the test.
run_fresh ()
{
    export EXPORT_DIR=$work/export-$1 SESSION_DIR=$work/session-$1
    run_mode "$1" "$2" "$3" fresh
    [ -n "${finished[$1]:-}" ] || { echo "FAIL $1 ($format): the run did not finish"; exit 1; }
}
