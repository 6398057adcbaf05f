#!/usr/bin/env bash
# Installs what is needed, builds Kelvara and runs it.
# For now the model runs headless: a screen with a few windows is stepped and what piles up is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target kelvara-scenario
exec build/tools/kelvara-scenario "$@"
