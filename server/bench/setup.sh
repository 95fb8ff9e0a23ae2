#!/usr/bin/env bash
# What the server's load generator needs beyond the game's own dependencies: nginx, the
# yardstick it runs beside the game server (a fixed reply from a mature HTTP server). Only for
# the benchmark; the game, the server and their tests never need it.
set -euo pipefail
if command -v nginx >/dev/null 2>&1 || [ -x /usr/sbin/nginx ]; then
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
  install -y --no-install-recommends nginx-light || \
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    install -y --no-install-recommends nginx
# The package starts its own service on port 80; the benchmark runs its own instance.
"${as_root[@]}" service nginx stop >/dev/null 2>&1 || true
