#!/usr/bin/env bash
# Sets up and builds everything once with clang++ (built, not run), builds the
# Debian package and checks it (scripts/package.sh, check-package.sh), then
# builds and runs every test twice: the whole suite under ThreadSanitizer, then (after
# the fuzz targets' run, scripts/fuzz.sh) under AddressSanitizer and
# UndefinedBehaviorSanitizer. The last lines are CTest's own summary of the
# second run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

"$here/scripts/setup.sh" tests "$here/build-clang" -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_CXX_COMPILER=clang++

# The Debian package: built as a packager builds it, then lintian, the paths of
# its files and the program's hardening.
"$here/scripts/package.sh"
"$here/scripts/check-package.sh"

"$here/scripts/setup.sh" tests "$here/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=thread
# Qt and GLib are not built with ThreadSanitizer: their own locking is invisible
# to it, so it looks only at races with at least one side in our code.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
ctest --test-dir "$here/build-tsan" --output-on-failure -j "$jobs" --timeout 600

"$here/scripts/fuzz.sh"

"$here/scripts/setup.sh" tests "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=address
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs" --timeout 600
