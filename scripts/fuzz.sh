#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, ASan, UBSan), replays
# every seed and regression input, then fuzzes each target for a while
# (TW_FUZZ_SECONDS, 30 by default), the targets side by side. A crash, a leak or
# a timeout fails the run; the input that did it is kept in build-fuzz/artifacts/
# and belongs in fuzz/regressions/<target>/ once mended.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
seconds="${TW_FUZZ_SECONDS:-30}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DTW_FUZZ=ON > /dev/null
cmake --build "$build" --target tw_fuzzers

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
targets=$(ls "$here/fuzz/corpus")
mkdir -p "$build/artifacts" "$build/work"

for target in $targets; do
	inputs=("$here/fuzz/corpus/$target")
	[ -d "$here/fuzz/regressions/$target" ] && inputs+=("$here/fuzz/regressions/$target")
	"$build/fuzz/$target" -runs=0 -timeout=10 "${inputs[@]}" > "$build/work/$target.replay" 2>&1 \
		|| { cat "$build/work/$target.replay"; echo "fuzz: $target fails on a kept input" >&2; exit 1; }
done

# New inputs go to a scratch copy; the committed seeds stay as they are.
fuzz_one() {
	local target="$1"
	rm -rf "$build/work/$target"
	cp -r "$here/fuzz/corpus/$target" "$build/work/$target"
	if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
		-print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
		"$build/work/$target" > "$build/work/$target.log" 2>&1; then
		tail -n 60 "$build/work/$target.log"
		echo "fuzz: $target failed" >&2
		return 1
	fi
	echo "fuzz: $target: $(sed -n 's/^stat::number_of_executed_units: //p' "$build/work/$target.log") inputs in $seconds s"
}
export -f fuzz_one
export here build seconds
printf '%s\n' $targets | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one {}'
