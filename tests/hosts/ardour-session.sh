#!/usr/bin/env bash
# The plug-in, as an LV2 or as a VST3, in Ardour 7's headless Lua session tool on its
# dummy backend: a new session shows each parameter with its range and value (the LV2 the
# choices as lists and the switches as toggles); saved and opened again, every value is
# unchanged, and an export of a test tone through the plug-in is the same sample for
# sample as before saving. A user preset kept with the threshold at -30 dB, the threshold
# moved to -6 dB and the preset loaded into the running plug-in: the load returns within
# a few seconds (Ardour 7.3 waits for good on a VST3 that reports new parameter values
# from inside its state load), the threshold reads -30 dB again, and an export after it
# is the same as before saving and matches kelvane-render run with the preset's values
# over the same input: the dry tone, exported on its own from a session without the
# plug-in.
# usage: ardour-session.sh LV2|VST3 <kelvane-validate> <kelvane-render> <Kelvane.lv2 or Kelvane.vst3 bundle>
set -euo pipefail
format=$1 validate=$2 render=$3 bundle=$4
case $format in
    LV2 | VST3) ;;
    *) echo "usage: ardour-session.sh LV2|VST3 <kelvane-validate> <kelvane-render> <bundle>" >&2; exit 2 ;;
esac
bundle="$(cd "$(dirname "$bundle")" && pwd)/$(basename "$bundle")"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup ()
{
    [ -n "$pid" ] && kill -KILL -- "-$pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home FORMAT=$format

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

# Ardour finds Lua processors and export presets in its user configuration: the tone, and
# a preset for 32-bit float WAV without dither, so two exports of the same audio are equal.
config=$HOME/.config/ardour7
mkdir -p "$config/scripts" "$config/export"
cp "$here/ardour-tone.lua" "$config/scripts/"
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

# One run of Ardour in its own process group, watched: a step (a preset saved or loaded)
# that has not returned after step_limit seconds, or a run still going after run_limit
# seconds, is a hang: Ardour is killed and the run is not repeated. A load takes well
# under a second; the limits are far above that, so a busy machine does not look hung.
# Sets $outcome to finished (the run printed its last step), failed (the script reported
# a FAIL), hung or died, and $detail to what goes with it.
step_limit=30 run_limit=150
run_ardour ()
{
    local log=$1 last_step=$2 started step step_started= now code=0
    started=$(date +%s)
    # (A shell between, so a crash is an exit code here rather than a notice from bash.)
    setsid sh -c 'ardour7-lua "$0"; exit $?' "$here/ardour-session.lua" < /dev/null > "$log" 2>&1 &
    pid=$!
    outcome=
    while kill -0 "$pid" 2> /dev/null; do
        sleep 0.2
        now=$(date +%s)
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
# repeated; one that hung is not.
attempts=4
status=0
declare -A finished
for mode in dry create reopen preset; do
    export MODE=$mode EXPORT_DIR=$work/export-$mode SESSION_DIR=$work/session
    [ $mode = dry ] && SESSION_DIR=$work/session-dry
    last_step="DONE export"
    [ $mode = create ] && last_step="DONE save"
    for attempt in $(seq $attempts); do
        rm -rf "$EXPORT_DIR"
        mkdir -p "$EXPORT_DIR"
        if [ $mode = create ] || [ $mode = dry ]; then rm -rf "$SESSION_DIR"; fi
        run_ardour "$work/$mode.log" "$last_step"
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
    grep -E "^(PARAM|FAIL)" "$work/$mode.log" | sed 's/^PARAM //' > "$work/$mode.txt" || true
done

# name|value|lower|upper|list|integer steps|toggle|logarithmic, after the session moved
# threshold to -30, release to 450, the auto release on, ratio to "8" and render
# oversampling to 64x. The LV2 shows values in the plug-in's units; the VST3 shows each
# as its place in the parameter's range, 0...1 (threshold -30 of -48...0: 0.375; release
# 450 of 50...2000 ms, geometric: ln 9 / ln 40; ratio, the fourth of five choices: 0.75;
# 64x, the seventh of eight: 6/7), and adds the framework's bypass switch.
if [ "$format" = LV2 ]; then
    cat > "$work/expected" <<'ROWS'
Input Gain|0|-24|24|false|false|false|false
Output Gain|0|-24|24|false|false|false|false
Threshold|-30|-48|0|false|false|false|false
Attack|5|0.1|100|false|false|false|true
Release|450|50|2000|false|false|false|true
Release Auto|1|0|1|false|false|true|false
SC HP Filter|20|20|500|false|false|false|true
Ratio|3|0|4|true|true|false|false
Mix|1|0|1|false|false|false|false
Oversampling (Live)|2|0|4|true|true|false|false
Oversampling (Render)|6|0|7|true|true|false|false
Oversampling Global|0|0|1|false|false|true|false
0 VU Ref|0|0|4|true|true|false|false
ASSIST Depth|1|0|2|true|true|false|false
Free-wheeling|0|0|1|false|false|true|false
SC Source|0|0|1|true|true|false|false
SC Listen|0|0|1|false|false|true|false
Stereo Link|100|0|100|false|false|false|false
ROWS
else
    cat > "$work/expected" <<'ROWS'
Input Gain|0.5|0|1|false|false|false|false
Output Gain|0.5|0|1|false|false|false|false
Threshold|0.375|0|1|false|false|false|false
Attack|0.566323|0|1|false|false|false|false
Release|0.595635|0|1|false|false|false|false
Release Auto|1|0|1|false|false|true|false
SC HP Filter|0|0|1|false|false|false|false
Ratio|0.75|0|1|false|false|false|false
Mix|1|0|1|false|false|false|false
Oversampling (Live)|0.5|0|1|false|false|false|false
Oversampling (Render)|0.857143|0|1|false|false|false|false
Oversampling Global|0|0|1|false|false|true|false
0 VU Ref|0|0|1|false|false|false|false
ASSIST Depth|0.5|0|1|false|false|false|false
SC Source|0|0|1|false|false|true|false
SC Listen|0|0|1|false|false|true|false
Stereo Link|1|0|1|false|false|false|false
Bypass|0|0|1|false|false|true|false
ROWS
fi

for mode in create reopen preset; do
    if [ -z "${finished[$mode]:-}" ]; then
        echo "FAIL $mode ($format): parameters not checked, the run did not finish"
        status=1
    elif diff "$work/expected" "$work/$mode.txt" > "$work/$mode.diff"; then
        echo "PASS $mode ($format): Ardour shows the 17 parameters (and the $(tail -1 "$work/expected" | cut -d'|' -f1) switch) as expected"
    else
        echo "FAIL $mode ($format): Ardour's parameters differ (< expected, > Ardour):"; cat "$work/$mode.diff"
        grep -iE "error|fail" "$work/$mode.log" | grep -v "Ignored format" | head -5 || true
        status=1
    fi
done

# The threshold as Ardour reads it, in dB: -30 after the session set it, after reopening,
# and after the preset load, which found it moved to -6.
for row in "create -30.00" "reopen -30.00" "moved -6.00" "preset -30.00"; do
    if grep -qsx "THRESHOLD $row" "$work"/{create,reopen,preset}.log; then
        echo "PASS threshold ${row%% *} ($format): ${row#* } dB"
    else
        shown=$(grep -hs "^THRESHOLD ${row%% *} " "$work"/{create,reopen,preset}.log | sed 's/.* //' || true)
        echo "FAIL threshold ${row%% *} ($format): Ardour reads ${shown:-nothing}, not ${row#* } dB"
        status=1
    fi
done

# The same two seconds exported before saving, after reopening and after the preset load.
before=$(find "$work/export-create" -name "*.wav" | head -1)
for mode in reopen preset; do
    after=$(find "$work/export-$mode" -name "*.wav" | head -1)
    if [ -z "$before" ] || [ -z "$after" ]; then
        echo "FAIL $mode ($format): no export to compare (before saving: ${before:-none}, $mode: ${after:-none})"
        status=1
        continue
    fi
    echo -n "export after $mode against the export before saving ($format): "
    "$validate" --compare "$before" "$after" -200 || status=1
done

# The renderer over the dry tone with the preset's values, against the export after the
# preset load. The renderer lines its output up with its input; Ardour's export of a tone
# made on the track (not read from disk) comes out later by the plug-in's latency, which
# the renderer reports. The tone peaks at -6 dBFS and the compressed output near -26 dBFS:
# a difference above -120 dBFS fails (none is expected: the same code on the same samples).
tolerance=-120
dry=$(find "$work/export-dry" -name "*.wav" | head -1)
after=$(find "$work/export-preset" -name "*.wav" | head -1)
if [ -z "$dry" ] || [ -z "$after" ]; then
    echo "FAIL render ($format): no export to compare (dry tone: ${dry:-none}, after the preset load: ${after:-none})"
    status=1
elif ! "$render" "$dry" "$work/render.wav" --bits 32 --set threshold=-30 --set release=450 --set releaseAuto=on \
        --set ratio=8 --set osRender=64x > "$work/render.log" 2>&1; then
    echo "FAIL render ($format): kelvane-render failed:"; cat "$work/render.log"
    status=1
else
    latency=$(sed -n 's/.*latency \([0-9]*\) samples.*/\1/p' "$work/render.log")
    echo -n "export after the preset load against kelvane-render with the preset's values, latency ${latency:-?} ($format): "
    "$validate" --compare "$work/render.wav" "$after" $tolerance "${latency:-0}" || status=1
fi
exit $status
