#!/usr/bin/env bash
# Installs what is missing on a Debian machine, builds, and then
#   run        starts the program (further arguments go to it)
#   package    makes the Debian package build-release/corvane_<version>_<arch>.deb
#   test       builds with warnings as errors and runs every test
#   sanitize   builds with clang, AddressSanitizer and UBSan and runs every test
#   fuzz [S]   builds the fuzz targets in that same build and runs each for S seconds (default 60)
#   cleaninstall  packages the test build and installs, runs and purges it on a
#              clean Debian 12 made with debootstrap (root; tools/cleaninstall.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential dpkg-dev cmake g++ lld pkg-config python3 zlib1g-dev libdeflate-dev libsodium-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
          libsdl2-dev libsdl2-image-dev libgif-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core fonts-dejavu-extra fonts-font-awesome
          xvfb xauth x11-apps xdotool imagemagick libx11-dev x11-utils librsvg2-bin shared-mime-info libxml2-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
mode=${1:-run}

# Runs a command with DISPLAY set to a private Xvfb started for it, so the
# tests that open real windows run on a machine without a screen too and are
# never skipped for the want of one. Answers the command's exit status.
withxvfb() (
  work=$(mktemp -d)
  xpid=""
  trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
  # shellcheck source=tools/xvfb.sh
  . tools/xvfb.sh
  startxvfb
  DISPLAY=":$number" "$@"
)
[ $# -gt 0 ] && shift

# One clang build serves the sanitizer run of the tests and the fuzz targets:
# everything is built with AddressSanitizer and UBSan and with the fuzzer's
# coverage hooks, which the tests do not mind, so CI compiles the code twice
# (g++ and this) instead of three times.
sanitizerbuild() {
  CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=ON \
    -DCORVANE_SANITIZE=ON -DCORVANE_FUZZ=ON -DCORVANE_BENCH=OFF -DCORVANE_EXAMPLES=OFF
  cmake --build build-san -j "$jobs"
}

case "$mode" in
  run)
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF
    cmake --build build-release -j "$jobs" --target corvane
    exec ./build-release/corvane/corvane "$@"
    ;;
  package)
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF -DCORVANE_EXAMPLES=OFF
    cmake --build build-release -j "$jobs" --target corvane
    (cd build-release && cpack)
    ;;
  test)
    # Optimised but without debug information, which costs a quarter of
    # the compile time; a failing test names its file and line without it.
    cmake -S . -B build -DCORVANE_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
    cmake --build build -j "$jobs"
    withxvfb ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  sanitize)
    sanitizerbuild
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" \
      withxvfb ctest --test-dir build-san --output-on-failure -j "$jobs"
    ;;
  fuzz)
    seconds=${1:-60}
    sanitizerbuild
    shopt -s nullglob
    # The targets run side by side, one per core, each for the whole time
    # given; libFuzzer reports every new path it finds, so each keeps a log
    # that is shown only when the target fails.
    fuzzone() {
      local target=$1 name corpus seeds dirs log
      name=$(basename "$target")
      corpus="build-san/corpus-$name"
      mkdir -p "$corpus"
      seeds="fuzz/seeds/$name"
      dirs=("$corpus")
      [ -d "$seeds" ] && dirs+=("$seeds")
      log="build-san/$name.log"
      if ! "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 "${dirs[@]}" >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "fuzz target $name failed" >&2
        return 1
      fi
      echo "$name: $(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" | tr '\n' ' ')"
    }
    targets=()
    for target in build-san/fuzz/fuzz_*; do
      [ -x "$target" ] && targets+=("$target")
    done
    echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
    failed=0
    for ((i = 0; i < ${#targets[@]}; i += jobs)); do
      pids=()
      for target in "${targets[@]:i:jobs}"; do
        fuzzone "$target" &
        pids+=($!)
      done
      for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
      done
    done
    [ "$failed" -eq 0 ] || exit 1
    ;;
  cleaninstall)
    if ! command -v debootstrap >/dev/null 2>&1; then
      sudo=""
      [ "$(id -u)" -ne 0 ] && sudo="sudo"
      $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
    fi
    cmake -S . -B build -DCORVANE_WERROR=ON
    cmake --build build -j "$jobs" --target corvane
    rm -rf build/cleaninstall
    cpack --config build/CPackConfig.cmake -B build/cleaninstall
    debs=(build/cleaninstall/corvane_*_"$(dpkg --print-architecture)".deb)
    bash tools/cleaninstall.sh "${debs[0]}" build
    ;;
  *)
    echo "usage: $0 run|package|test|sanitize|fuzz [seconds]|cleaninstall" >&2
    exit 2
    ;;
esac
