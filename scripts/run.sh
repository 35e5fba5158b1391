#!/usr/bin/env bash
# Builds Vistel and runs its main job: the viewer on the bundled sample report
# when there is a display, otherwise a headless description of that report.
# Extra arguments replace the sample file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTEL_TESTS=OFF -DVISTEL_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target vistel vistel-convert

report=${1:-samples/sample.brp}
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  exec build/vistel "$report"
fi
exec build/tools/vistel-convert/vistel-convert info "$report"
