#!/bin/sh
# Runs a test executable with Qt's offscreen platform, also when CTest only lists its tests.
QT_QPA_PLATFORM=offscreen
export QT_QPA_PLATFORM
for arg in "$@"; do
	if [ "$arg" = "--gtest_list_tests" ]; then
		# Listing is not a test run: leaks of a process that ran no test say nothing.
		ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
		export ASAN_OPTIONS
	fi
done
exec "$@"
