#!/usr/bin/env bash
# Runs one libFuzzer target as a CTest test: first every saved regression input once,
# then a bounded fuzzing session from the seeds. A crash leaves its input in the
# artefact folder; copy it into the target's regressions folder to keep it as a test.
# usage: run-fuzzer.sh <fuzzer> <seconds> <seed dir> <regression dir> <work dir> [dictionary]
set -euo pipefail
fuzzer=$1 seconds=$2 seeds=$3 regressions=$4 work=$5 dict=${6:-}
name=$(basename "$fuzzer")
runs_wanted=${KELVANE_FUZZ_RUNS:-6000}

# No message loop runs in a fuzzer, so messages the code queues for the message thread
# are never delivered and would read as leaks at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

mkdir -p "$work/corpus" "$work/artefacts"
shopt -s nullglob
saved=("$regressions"/*)
if ((${#saved[@]})); then
    "$fuzzer" "${saved[@]}" > "$work/regressions.log" 2>&1 || { cat "$work/regressions.log"; echo "FAIL $name: a saved regression input fails again"; exit 1; }
    echo "$name: ${#saved[@]} saved regression inputs pass"
fi

# A fixed seed and a fixed number of inputs make every run the same run.
options=(-seed=1 -runs="$runs_wanted" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -artifact_prefix="$work/artefacts/")
[ -n "$dict" ] && options+=(-dict="$dict")
if ! "$fuzzer" "${options[@]}" "$work/corpus" "$seeds" > "$work/fuzz.log" 2>&1; then
    tail -60 "$work/fuzz.log"
    echo "FAIL $name: crashing input kept in $work/artefacts/ (copy it to $regressions)"
    exit 1
fi
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz.log" | grep -o '[0-9]*$')
echo "$name: $runs executions (seed 1), corpus $(ls "$work/corpus" | wc -l) inputs"
