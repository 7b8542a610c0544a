#!/usr/bin/env bash
# Times the command line against age, gpg -c, openssl enc and 7z on the same
# 100 MB text-like and random files, and prints the ratios.
#   bash bench/compare_tools.sh [BUILD_DIR]
# Installs the other tools with apt-get when they are missing. Figures are
# wall-clock seconds, best of RUNS runs (default 3), files in a temporary
# folder. age reads passphrases only from a terminal, so it runs with a key
# pair (X25519 and ChaCha20-Poly1305, the same data path); gpg -c keeps its
# default compression; 7z uses its default level with encrypted headers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}

need=()
command -v age >/dev/null || need+=(age)
command -v gpg >/dev/null || need+=(gnupg)
command -v openssl >/dev/null || need+=(openssl)
command -v 7z >/dev/null || need+=(p7zip-full)
command -v bc >/dev/null || need+=(bc)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

if [ ! -x "$build/corvane/corvane" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target corvane >/dev/null
fi
corvane=$(realpath "$build/corvane/corvane")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=102400000
pass="benchmark password 1234"
printf '%s\n' "$pass" > "$work/pass"
chmod 600 "$work/pass"
age-keygen -o "$work/age.key" 2>/dev/null
recipient=$(age-keygen -y "$work/age.key")
export GNUPGHOME="$work/gnupg"; mkdir -m 700 "$GNUPGHOME"

python3 - "$work" "$size" <<'PY'
import os, random, sys
work, size = sys.argv[1], int(sys.argv[2])
with open(os.path.join(work, "random.src"), "wb") as f:
    f.write(os.urandom(size))
# Text-like: words drawn from a small vocabulary, in lines, as logs and prose are.
rng = random.Random(7)
words = [w.encode() for w in ("the of and to in is was that for on with as by at from this have are be or not an which "
         "file folder password encrypt decrypt program window setting value error report system user data time").split()]
out = bytearray()
while len(out) < size:
    line = b" ".join(rng.choice(words) for _ in range(rng.randint(4, 14)))
    out += line + (b".\n" if rng.random() < 0.3 else b"\n")
with open(os.path.join(work, "text.src"), "wb") as f:
    f.write(bytes(out[:size]))
PY

# best of three: run "$@" after restoring a fresh copy of the input
best() {
  local src=$1; shift
  local bestt=""
  for _ in $(seq "${RUNS:-3}"); do
    cp "$work/$src.src" "$work/in"
    rm -f "$work/in.vrex" "$work/out"*
    sync
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    local t; t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$bestt" ] || [ "$(echo "$t < $bestt" | bc -l)" = 1 ]; then bestt=$t; fi
  done
  printf '%.3f' "$bestt"
}

printf '%-8s %-26s %9s\n' data tool seconds
for kind in text random; do
  stored=$(best $kind "$corvane" --encrypt --quiet --no-compress --max-size 100 --password-file "$work/pass" "$work/in")
  compressed=$(best $kind "$corvane" --encrypt --quiet --max-size 100 --password-file "$work/pass" "$work/in")
  age_t=$(best $kind age -r "$recipient" -o "$work/out" "$work/in")
  gpg_t=$(best $kind gpg --batch --yes -c --pinentry-mode loopback --passphrase-file "$work/pass" -o "$work/out" "$work/in")
  ossl_t=$(best $kind openssl enc -aes-256-cbc -pbkdf2 -salt -pass "file:$work/pass" -in "$work/in" -out "$work/out")
  sz_t=$(best $kind 7z a -p"$pass" -mhe=on "$work/out.7z" "$work/in")
  printf '%-8s %-26s %9s\n' $kind "corvane stored" "$stored" $kind "corvane compressed" "$compressed" \
    $kind "age" "$age_t" $kind "gpg -c (default zip)" "$gpg_t" $kind "openssl enc aes-256-cbc" "$ossl_t" $kind "7z (default, -mhe)" "$sz_t"
  printf '%-8s stored/age = %.2f (target <= 1.00), compressed/gpg = %.2f (target <= 0.25), stored/openssl = %.2f, compressed/7z = %.2f\n' \
    $kind "$(echo "$stored / $age_t" | bc -l)" "$(echo "$compressed / $gpg_t" | bc -l)" \
    "$(echo "$stored / $ossl_t" | bc -l)" "$(echo "$compressed / $sz_t" | bc -l)"
done
