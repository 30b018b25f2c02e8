#!/usr/bin/env bash
# Builds the Debian package from the project's debian/ folder and leaves the
# .deb in dist/. Installs the packaging tools and the build dependencies when
# they are missing (as root, like setup.sh). The build runs in a copy of the
# tree, so neither the tree nor its parent folder gets the build's leftovers.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if ! command -v dh >/dev/null || ! (cd "$here" && dpkg-checkbuilddeps >/dev/null 2>&1); then
	if [ "$(id -u)" -ne 0 ]; then
		echo "Building the package needs dpkg-dev, debhelper and the Build-Depends of" >&2
		echo "debian/control. Install them as root with:" >&2
		echo "  sudo apt-get update && sudo apt-get install -y dpkg-dev debhelper &&" >&2
		echo "  sudo apt-get build-dep -y $here" >&2
		exit 1
	fi
	echo "Installing the packaging tools and the build dependencies"
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -qq
	apt-get install -y -qq --no-install-recommends dpkg-dev debhelper
	apt-get build-dep -y -qq --no-install-recommends "$here"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/typewarden"
tar -C "$here" --exclude=./.git --exclude='./build*' --exclude=./dist -cf - . \
	| tar -C "$work/typewarden" -xf -
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$work/typewarden" && dpkg-buildpackage -b -us -uc)

mkdir -p "$here/dist"
rm -f "$here"/dist/*.deb
cp "$work"/typewarden_*.deb "$here/dist/"
ls "$here"/dist/*.deb
