#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and play. Idempotent, and quick
# when everything is already there. Uses sudo only when not running as root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libepoxy-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri mesa-utils
  libglm-dev libbullet-dev nlohmann-json3-dev libtweeny-dev libstb-dev
  libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  xvfb xauth
  # the content tools in tools/: sounds (sox), levels and runners (python3)
  sox python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -o DPkg::Lock::Timeout=600 -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${missing[@]}"
