#!/usr/bin/env bash
# Installs on Debian 12 what Quendal needs (run as root or with sudo), and any further packages
# named after the mode:
#   bash scripts/setup.sh run [PACKAGES...]    building and running the program (run.sh)
#   bash scripts/setup.sh test [PACKAGES...]   that, and what the tests, the sanitizer and fuzz
#                                              builds and the form viewers need (test.sh)
# Without a mode it sets up for the tests. Only missing packages are installed, so a prepared
# machine skips apt entirely.
set -euo pipefail

mode=test
case "${1:-}" in
run | test)
  mode=$1
  shift
  ;;
esac

# Building and running the program: the compiler, the libraries, Qt with its German texts, a
# real font, and the virtual display for machines without a desktop (xwininfo finds the window
# on it).
RUN_PACKAGES=(
  build-essential cmake pkg-config
  zlib1g-dev libxml2-dev
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core xvfb xauth x11-utils
)
# Only for the tests: GoogleTest, clang for the sanitizer and fuzz builds, the PDF readers and
# viewers that check what the tests write, and the message bus of the file-manager test.
TEST_PACKAGES=(
  clang-14 libclang-rt-14-dev
  libgtest-dev
  qpdf poppler-utils mupdf-tools
  dbus-daemon
)

PACKAGES=("${RUN_PACKAGES[@]}")
[ "$mode" = test ] && PACKAGES+=("${TEST_PACKAGES[@]}")
PACKAGES+=("$@")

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

[ "$mode" = test ] || exit 0

# The PDF viewers of the form tests: MuPDF (mupdf-tools above, run with the project's own
# script tests/tools/mupdf_fill.js) and pdf.js under Node through formcheck, which lives beside
# the project and also brings chromium and the PDF tools from apt (about 30 s the first time,
# nothing afterwards). pdf.js needs Node >= 20.19; without it MuPDF alone checks the form.
SHARED="$(cd "$(dirname "$0")/.." && pwd)/../shared"
if [ ! -d "$SHARED/samples" ]; then
  echo "No ../shared/samples beside the project: the tests that read its sample bills skip and say why."
fi
FORMCHECK="$SHARED/tools/formcheck/formcheck"
if [ ! -f "$FORMCHECK" ]; then
  echo "No ../shared/tools/formcheck beside the project: the pdf.js form checks skip and say why" \
    "(in CI, with a Node that runs pdf.js, they fail); MuPDF checks the forms with the project's own script."
elif command -v node >/dev/null 2>&1 &&
   node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a==20&&b>=19)?0:1)'; then
  bash "$FORMCHECK" --install-only >/dev/null || echo "formcheck could not be installed; its pdf.js tests will fail in CI" >&2
else
  echo "Node >= 20.19 is not available: the form tests run in MuPDF only, not in pdf.js" >&2
fi
