#!/usr/bin/env bash
# Sets up, builds and starts Typewarden: the program alone, no tests.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" program "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
exec "$here/build/bin/typewarden"
