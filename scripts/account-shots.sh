#!/usr/bin/env bash
# Screenshots of the account screen after a registration (the green status
# line under the name window) and after a reset mail, in English, Arabic and
# Japanese, typed by input scripts under a virtual display:
#   scripts/account-shots.sh [OUT_DIR]     (default /tmp/velmora-account-shots)
# Needs a release build (cmake --build --preset release --target velmora).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/velmora-account-shots}
game=build/release/apps/velmora/velmora
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat >"$work/register.txt" <<'SCRIPT'
0.50 click Canvas/Choice/ButtonEmail
0.70 click Canvas/EmailScreen/Panel/EmailInput
0.80 text "ana@example.org"
0.90 click Canvas/EmailScreen/Panel/PasswordInput
1.00 text "secret-1"
1.20 click Canvas/EmailScreen/Panel/ButtonRegister
SCRIPT
cat >"$work/reset.txt" <<'SCRIPT'
0.50 click Canvas/Choice/ButtonEmail
0.70 click Canvas/EmailScreen/Panel/EmailInput
0.80 text "ana@example.org"
1.20 click Canvas/EmailScreen/Panel/ButtonReset
SCRIPT

for lang in English Arabic Japanese; do
  data="$work/$lang"
  mkdir -p "$data"
  # The reset run reuses the data directory, so the address is registered.
  for step in register reset; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$data" --system-language "$lang" \
      --device-id "shots-$lang" --start-scene "Login Screen" --script "$work/$step.txt" \
      --seconds 2.2 --screenshot "1.9:$out/$step-$lang.png" 2>/dev/null
  done
done
ls "$out"
