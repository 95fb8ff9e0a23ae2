#!/usr/bin/env bash
# Builds the release version and starts the game in a window: scripts/run.sh [quibo options]
# (see the README's "Running the game" for the options).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --parallel "$(nproc)"

# The local game server will be started here, in the background, before the game, and
# stopped when the game ends.

exec ./build/release/platform/desktop/quibo "$@"
