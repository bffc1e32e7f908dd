#!/usr/bin/env bash
# Long fuzzing runs of the readers of outside files: builds the fuzz targets into
# build-fuzz/ (clang, libFuzzer, ASan + UBSan) and runs each named target (all when none is
# named) for SECONDS, JOBS at a time. What a run learns stays in build-fuzz/fuzz/long/NAME
# for the next run; a crash or hang is written as build-fuzz/fuzz/NAME-crash-... (or
# -timeout-, -oom-) and the run of that target stops there. Mend the reader, then keep the
# case as tests/fuzz/corpus/NAME/found-WHAT so that every later test run tries it again.
#   tools/fuzz.sh [-t SECONDS] [-j JOBS] [NAME...]    (defaults: 600 seconds, 3 at a time)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
jobs=3
while getopts "t:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ "${#targets[@]}" -gt 0 ] ||
  targets=(records_fuzz names_fuzz bmp_fuzz jpeg_fuzz wave_fuzz midi_fuzz script_fuzz replay_fuzz
    settings_fuzz)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV6_FUZZ=ON \
  -DV6_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

out=build-fuzz/fuzz
run_one() {
  local name=$1
  mkdir -p "$out/long/$name"
  "$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/$name-" "$out/long/$name" "tests/fuzz/corpus/$name" \
    >"$out/$name.log" 2>&1 || true
  echo "$name: $(grep -aE '^stat::number_of_executed_units' "$out/$name.log" | awk '{print $2}') runs," \
    "$(ls "$out" | grep -cE "^$name-(crash|timeout|oom|leak)-" || true) faults (log: $out/$name.log)"
}
export -f run_one
export out seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
