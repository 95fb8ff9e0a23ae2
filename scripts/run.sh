#!/usr/bin/env bash
# Builds the release version and starts the local game server and the game in a window:
# scripts/run.sh [quibo options]   (see the README's "Running the game" for the options).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
# Only what this script starts: the tests and benchmarks are scripts/test.sh's to build.
cmake --build --preset release --parallel "$(nproc)" --target quibo quibo_server quibo_assets

server_url="http://127.0.0.1:8080"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

# The reference server keeps accounts and progress in the user's data folder. One that is
# already running (started by hand, say) is used as it is. It serves the build's own version
# of the downloadable assets (build/release/update/), so the title finds them up to date; to
# try an update instead, see docs/asset-manifest.md.
if ! curl -fsS "$server_url/health" >/dev/null 2>&1; then
  ./build/release/server/quibo_server --update-dir build/release/update &
  server_pid=$!
  for _ in $(seq 1 50); do
    curl -fsS "$server_url/health" >/dev/null 2>&1 && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "run.sh: the game server did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
fi

./build/release/platform/desktop/quibo "$@"
