#!/usr/bin/env bash
# Installs what the benchmarks need, only what is missing: hyperfine, Pillow
# (the peer) and the photographs of mate-backgrounds.
set -euo pipefail

missing=()
for p in hyperfine python3-pil mate-backgrounds; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
