#!/usr/bin/env bash
# Installs the Debian packages a build needs (as root), then configures and
# builds one build folder.
#   setup.sh program|tests <build-dir> [cmake options...]
# "program" is what building and running Typewarden takes; "tests" adds the
# test tools (servers, X tools, mounts, validators, a second compiler).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="$1"
build="$2"
shift 2

# The fonts are those the program's look (and its pixel tests) are made for.
program_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-image-formats-plugins
	libfontconfig-dev libpng-dev libturbojpeg0-dev shared-mime-info adwaita-icon-theme
	hicolor-icon-theme fonts-dejavu-core attr libqt6network6 libssl3 ca-certificates go-md2man libblkid-dev libxcb1-dev
	libqt6svg6)
test_packages=(libgtest-dev python3-pyftpdlib xvfb xauth x11-apps xdotool e2fsprogs mount
	openssl clang libclang-rt-14-dev desktop-file-utils appstream linux-perf man-db
	lintian devscripts xfsprogs btrfs-progs dosfstools exfatprogs ntfs-3g weston qt6-wayland
	at-spi2-core python3-pyatspi dbus-daemon systemd curl)

case "$kind" in
	program) packages=("${program_packages[@]}") ;;
	tests) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
	*) echo "usage: setup.sh program|tests <build-dir> [cmake options...]" >&2; exit 2 ;;
esac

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
