#!/bin/sh
# Renders a test window (the tab strip, a busy bar and a filled outline list)
# into a PNG without a display, so anyone can look at how the views draw.
#   tools/render-demo.sh [output.png] [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-render-demo.png}
build=${2:-"$root/build-demo"}
case $out in /*) ;; *) out="$(pwd)/$out" ;; esac
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target render_demo -- -j4
QT_QPA_PLATFORM=offscreen "$build/benchmarks/render-demo/render_demo" "$out"
