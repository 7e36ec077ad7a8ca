#!/usr/bin/env bash
# Installs what building, testing and running Quendal needs on Debian 12 (run as root or with
# sudo), and any further packages named as arguments. Only missing packages are installed, so a
# prepared machine skips apt entirely.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  clang-14 libclang-rt-14-dev
  zlib1g-dev libxml2-dev libgtest-dev
  qpdf poppler-utils mupdf-tools
  # The window: Qt, a real font, the virtual display for machines without a desktop (and
  # xwininfo to find the window on it), and the message bus of the file-manager test.
  qt6-base-dev fonts-dejavu-core xvfb xauth x11-utils dbus-daemon
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The PDF viewers of the form tests: MuPDF (mupdf-tools above) and pdf.js under Node through
# formcheck, which also brings chromium and the PDF tools from apt (about 30 s the first time,
# nothing afterwards). pdf.js needs Node >= 20.19; without it MuPDF alone checks the form.
FORMCHECK="$(cd "$(dirname "$0")/.." && pwd)/../shared/tools/formcheck/formcheck"
if command -v node >/dev/null 2>&1 &&
   node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a==20&&b>=19)?0:1)'; then
  bash "$FORMCHECK" --install-only >/dev/null || echo "formcheck could not be installed; its pdf.js tests will fail in CI" >&2
else
  echo "Node >= 20.19 is not available: the form tests run in MuPDF only, not in pdf.js" >&2
fi
