#!/usr/bin/env bash
# Installs the Debian packages the project needs (as root), then configures
# and builds one build folder.  Usage: setup.sh <build-dir> [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-image-formats-plugins
	libgtest-dev shared-mime-info adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core attr
	python3-pyftpdlib xvfb xauth x11-apps xdotool e2fsprogs mount
	libqt6network6 ca-certificates openssl clang libclang-rt-14-dev go-md2man linux-perf)

missing=()
for p in "${packages[@]}"; do
	dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
	if [ "$(id -u)" -ne 0 ]; then
		echo "Typewarden needs these Debian packages, which are not installed:" >&2
		echo "  ${missing[*]}" >&2
		echo "Install them as root with:" >&2
		echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
		exit 1
	fi
	echo "Installing ${missing[*]}"
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -qq
	apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja "$@"
cmake --build "$build"
