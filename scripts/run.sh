#!/usr/bin/env bash
# Builds if needed and starts the screensaver full screen. Extra arguments
# replace the default /s (for example /c, or /p WINDOW-ID).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
if [ "$#" -eq 0 ]; then set -- /s; fi
exec "$build/hollowmere" "$@"
