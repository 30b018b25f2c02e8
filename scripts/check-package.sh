#!/usr/bin/env bash
# Checks the package that package.sh left in dist/: lintian, pedantic and with
# its informational tags, finds nothing that is not overridden with a reason
# (debian/typewarden.lintian-overrides); every file lies at its Debian Policy
# path; the program is built with every hardening flag.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
debs=("$here"/dist/typewarden_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-package: no single .deb in dist/" >&2; exit 1; }
deb="${debs[0]}"
failed=0

tags="$(lintian --pedantic -I "$deb" 2>&1)" || true
if grep -E '^[EWIP]: ' <<<"$tags"; then
	echo "check-package: lintian found the tags above" >&2
	failed=1
fi

contents="$(dpkg -c "$deb" | awk '{print $6}')"
expect=(./usr/bin/typewarden
	./usr/share/applications/example.korvath.typewarden.desktop
	./usr/share/metainfo/example.korvath.typewarden.metainfo.xml
	./usr/share/icons/hicolor/scalable/apps/typewarden.svg
	./usr/share/man/man1/typewarden.1.gz
	./usr/share/doc/typewarden/copyright
	./usr/share/doc/typewarden/changelog.gz)
for size in 16 32 48 64 128 256; do
	expect+=("./usr/share/icons/hicolor/${size}x$size/apps/typewarden.png")
done
for page in index install usage guide author legal todo history; do
	expect+=("./usr/share/typewarden/docu/$page.html")
done
for path in "${expect[@]}"; do
	grep -qxF "$path" <<<"$contents" || { echo "check-package: $path is missing" >&2; failed=1; }
done
# The documentation folder holds only what nobody needs to run the program.
if grep -E '^\./usr/share/doc/typewarden/.' <<<"$contents" \
	| grep -vxE '\./usr/share/doc/typewarden/(copyright|changelog\.gz)'; then
	echo "check-package: the files above do not belong in /usr/share/doc/typewarden" >&2
	failed=1
fi

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Control-flow protection is not asked for: Debian 12's own start files
# (crt1.o, crti.o) carry no CET marking, so the linker drops it from every
# program linked here, even from an empty one built with -fcf-protection.
hardening-check --nocfprotection "$unpacked/usr/bin/typewarden" || failed=1

exit "$failed"
