#!/usr/bin/env bash
# The LV2 in Ardour 7's headless Lua session tool on its dummy backend: a new session
# shows each parameter with its true range and value, the choices as lists and the
# switches as toggles; saved and opened again, every value is unchanged, and an export
# of a test tone through the plug-in is the same sample for sample as before saving; so
# is an export after a preset of those values is loaded into the running plug-in.
# usage: ardour-session.sh <kelvane-validate> <Kelvane.lv2 bundle>
set -euo pipefail
validate=$1 bundle=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home SESSION_DIR=$work/session
# The built bundle, the system's plug-ins and the user presets Ardour saves in ~/.lv2.
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2:$HOME/.lv2"
here=$(dirname "$0")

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

# Ardour 7.3's export corrupts its own heap now and then (about one run in four here, also
# with an empty session and no plug-in): a run that died before its last step is repeated.
attempts=4
for mode in create reopen preset; do
    export MODE=$mode EXPORT_DIR=$work/export-$mode
    last_step="DONE export"
    [ $mode = create ] && last_step="DONE save"
    for attempt in $(seq $attempts); do
        rm -rf "$EXPORT_DIR"
        mkdir -p "$EXPORT_DIR"
        [ $mode = create ] && rm -rf "$SESSION_DIR"
        code=0
        ardour7-lua "$here/ardour-session.lua" > "$work/$mode.log" 2>&1 || code=$?
        grep -q "^FAIL" "$work/$mode.log" && break
        if grep -qx "$last_step" "$work/$mode.log"; then
            [ $code = 0 ] || echo "note: Ardour finished $mode, then died on the way out (exit $code)"
            break
        fi
        echo "note: Ardour died in $mode (exit $code) before finishing, run $attempt of $attempts: $(grep -v "^\[" "$work/$mode.log" | tail -1)"
    done
    grep -E "^(PARAM|FAIL)" "$work/$mode.log" | sed 's/^PARAM //' > "$work/$mode.txt" || true
done

# name|value|lower|upper|list|integer steps|toggle|logarithmic, after the session moved
# threshold to -30, release to 450, the auto release on, ratio to "8" and render
# oversampling to 64x.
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
ROWS

status=0
for mode in create reopen preset; do
    if diff "$work/expected" "$work/$mode.txt" > "$work/$mode.diff"; then
        echo "PASS $mode: Ardour shows the 14 parameters (and the free-wheeling switch) as expected"
    else
        echo "FAIL $mode: Ardour's parameters differ (< expected, > Ardour):"; cat "$work/$mode.diff"
        grep -iE "error|fail" "$work/$mode.log" | grep -v "Ignored format" | head -5 || true
        status=1
    fi
done

# The same two seconds exported before saving, after reopening and after the preset load.
before=$(find "$work/export-create" -name "*.wav" | head -1)
for mode in reopen preset; do
    after=$(find "$work/export-$mode" -name "*.wav" | head -1)
    if [ -z "$before" ] || [ -z "$after" ]; then
        echo "FAIL: Ardour exported nothing (before saving: ${before:-none}, $mode: ${after:-none})"
        exit 1
    fi
    echo -n "export after $mode against the export before saving: "
    "$validate" --compare "$before" "$after" -200 || status=1
done
exit $status
