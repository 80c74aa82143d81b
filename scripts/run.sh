#!/usr/bin/env bash
# Installs what is missing, builds, and starts the panel.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh build -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF

exec ./build/shell/korvel-remote "$@"
