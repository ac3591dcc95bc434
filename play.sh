#!/usr/bin/env bash
# Sets up, builds and plays the game. Arguments go to holdrun (try --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target holdrun -j "$(nproc)"
exec build/app/holdrun "$@"
