#!/usr/bin/env bash
# Builds Vistel and runs every test: the full build with the Qt modules against
# real services (CUPS with PDF queues, an SMTP sink), then the plain-C++ modules
# under AddressSanitizer + UndefinedBehaviorSanitizer with libFuzzer, whose
# seed corpora are replayed as tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${VISTEL_JOBS:-$(nproc)}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/vistel-xdg.XXXXXX)}
chmod 0700 "$XDG_RUNTIME_DIR"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTEL_BENCH=ON
cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVISTEL_WITH_QT=OFF -DVISTEL_SANITIZE=ON -DVISTEL_FUZZ=ON -DVISTEL_BENCH=OFF
cmake --build build-asan -j "$jobs"

source scripts/services.sh
services_start

status=0
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300 || status=1

services_stop
trap - EXIT
if ((status == 0)); then echo "test.sh: all tests passed"; else echo "test.sh: tests failed"; fi
exit "$status"
