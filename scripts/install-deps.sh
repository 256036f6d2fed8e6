#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvex Loto need.
# The list below is the only place where they are named. Packages already present
# are left alone; apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build pkg-config git
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # a fixed clock for the batch run tests that start the program itself
  faketime
  # windows and charts
  qt6-base-dev qt6-qpa-plugins qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  # the frame a window manager on X publishes around a window
  libxcb1-dev
  # sounds (QAudioSink) and Qt's own texts in Japanese (qtbase_ja)
  qt6-multimedia-dev qt6-translations-l10n
  # running the real program without a display (the start-up test, screenshots)
  xvfb xauth xdotool
  # a window manager for the test of window frames on the screen
  openbox
  # network and HTML; the certificate store that https downloads are checked
  # against (libcurl only recommends it)
  libcurl4-openssl-dev libxml2-dev ca-certificates
  # the checksum of the back/forward-test stores (XXH64)
  libxxhash-dev
  # Japanese fonts for the windows (IPA Gothic: fixed pitch and proportional)
  fonts-ipafont-gothic
  # the About box's proportional Mincho (IPA P Mincho)
  fonts-ipafont-mincho
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
