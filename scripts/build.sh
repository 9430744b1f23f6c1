#!/usr/bin/env bash
# Configures and builds into a build folder (default: build). Extra arguments
# go to CMake's configure step, e.g. -DPPC_SANITIZE=ON.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=${PPC_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$folder" -G Ninja "$@" >/dev/null
cmake --build "$folder" -j "$(nproc)"
