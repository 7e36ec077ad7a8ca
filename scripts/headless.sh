#!/usr/bin/env bash
# For a machine without a desktop: runs the real program on a virtual display (Xvfb) with the
# given GAEB file, or with a copy of the small sample bill, waits until the PDF is written,
# prints its path and ends the program; when the program warns about the PDF (pictures it shows
# as "[Grafik nicht darstellbar]"), the warning comes first. When the program shows an error
# instead, it prints the program's message and exits with 1. With --screenshot it first takes a picture of the window
# (ImageMagick's import). Expects a build in build/, or in the folder given by --build.
#   scripts/headless.sh [--build DIR] [--screenshot OUT.png] [GAEB-FILE]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TITLE="Quendal – GAEB nach PDF  ·  Velmor IT Holmtal GmbH"

build="$ROOT/build"
shot=""
while [ $# -ge 2 ]; do
  case "$1" in
  --build) build="$2" ;;
  --screenshot) shot="$2" ;;
  *) break ;;
  esac
  shift 2
done
[ "${build#/}" = "$build" ] && build="$ROOT/$build"
PROGRAM="$build/app/quendal"
if [ $# -ge 1 ]; then
  bill="$1"
  if [ ! -f "$bill" ]; then
    echo "No such file: $bill (the open dialog would need a desktop)" >&2
    exit 1
  fi
else
  mkdir -p "$build/sample"
  bill="$build/sample/Beispiel.p83"
  cp "$ROOT/tests/data/app/priced.p83" "$bill"
fi

work="$(mktemp -d)"
xvfb=""
app=""
cleanup() {
  for pid in $app $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The program opens the finished PDF with xdg-open ("PDF nach dem Erstellen öffnen" is ticked).
# There is no desktop to show it on, so a stand-in only notes which file that was: the sign that
# the PDF is complete.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s' "\$1" >"$work/opened.part" && mv "$work/opened.part" "$work/opened"
STUB
chmod +x "$work/bin/xdg-open"

# Xvfb picks a free display number and tells it on descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start." >&2
  exit 1
fi
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb  # the virtual display, whatever platform the caller's setting names
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"  # Qt wants one of its own

# The window, found by its title on the virtual display.
window_id() { xwininfo -root -tree | grep -F "\"$1\"" | awk '{print $1; exit}'; }

# The program also writes each error and warning it shows to standard error, after "Fehler: "
# or "Warnung: ".
PATH="$work/bin:$PATH" "$PROGRAM" "$bill" 2>"$work/stderr" &
app=$!
result=""
for _ in $(seq 1200); do  # at most two minutes, for a very large bill
  if [ -e "$work/opened" ]; then
    result=pdf
    break
  fi
  if ! kill -0 "$app" 2>/dev/null; then
    result=ended
    break
  fi
  if [ -n "$(window_id Fehler)" ]; then
    result=error
    break
  fi
  # The warning comes once the PDF is complete; the program opens it when the warning is closed.
  if [ -n "$(window_id Warnung)" ]; then
    result=warning
    break
  fi
  sleep 0.1
done

case "$result" in
pdf) pdf="$(cat "$work/opened")" ;;
warning)
  echo "Quendal wrote the PDF with a warning:" >&2
  sed -n '/^Warnung: /,$p' "$work/stderr" | sed '1s/^Warnung: //' >&2
  pdf="$(sed -n 's/^Warnung: PDF erstellt: //p' "$work/stderr")"
  ;;
error)
  echo "Quendal could not convert $bill; no PDF was written. Its message:" >&2
  sed -n '/^Fehler: /,$p' "$work/stderr" | sed '1s/^Fehler: //' >&2
  exit 1
  ;;
ended)
  app=""
  echo "Quendal ended before writing a PDF." >&2
  cat "$work/stderr" >&2
  exit 1
  ;;
*)
  echo "No PDF after two minutes; Quendal was ended." >&2
  exit 1
  ;;
esac

if [ -n "$shot" ]; then
  sleep 0.5  # the last status line is painted
  import -window "$(window_id "$TITLE")" "$shot"
  echo "Screenshot: $shot"
fi
echo "PDF written: $pdf"
echo "Quendal's window needs a desktop; without one it converted the file on a virtual display and was ended."
