#!/usr/bin/env bash
# Builds from scratch if needed and runs every test: logic on the fake
# platform, the real backend under a private X server, the program end to end,
# and the fuzz targets for a short while.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --timeout 900 "$@"
