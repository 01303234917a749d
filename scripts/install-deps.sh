#!/usr/bin/env bash
# Installs the Debian packages the program needs, only those missing, and says which.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-svg-dev qt6-declarative-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libsodium-dev libgtest-dev libxlsxwriter-dev libzint-dev libtiff-dev
  qt6-translations-l10n fonts-dejavu-core xvfb xauth poppler-utils qt6-image-formats-plugins unzip clang-format
  libreoffice-writer-nogui libreoffice-calc-nogui imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "Packages: all present."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
