#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are
# present it only asks dpkg and returns at once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libtomlplusplus-dev
  libsqlite3-dev libsodium-dev libcpp-httplib-dev libcurl4-openssl-dev libssl-dev libpugixml-dev libunistring-dev
  libboost1.81-dev libpq-dev postgresql
  libsdl2-dev libenet-dev libepoxy-dev libpng-dev libturbojpeg0-dev
  clang libclang-rt-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0
  libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev fonts-noto-core fonts-noto-cjk
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libsystemd-dev dbus-daemon
  glslang-tools
)

# Wanted but not required: without them the tests that need them skip,
# saying so (the browser tests need Chromium).
optional=(chromium)

missing=()
for p in "${packages[@]}" "${optional[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q || true
required=()
for p in "${missing[@]}"; do
  [[ " ${optional[*]} " == *" $p "* ]] || required+=("$p")
done
if [ ${#required[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${required[@]}"
fi
for p in "${missing[@]}"; do
  if [[ " ${optional[*]} " == *" $p "* ]]; then
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$p" ||
      echo "install-deps.sh: $p could not be installed; the tests that need it skip"
  fi
done
