#!/usr/bin/env bash
# Builds the Debian package of a build folder with cpack into a scratch
# folder and checks it: exactly the program and its desktop files under /usr
# (no headers, static libraries or test files, no desktop caches), the
# control data (name, version, architecture, section, and the shared
# libraries the binary needs and the icon font as dependencies), and that the
# packaged program, unpacked, runs without a display: help, version, and a
# file encrypted and decrypted back.
#   tools/packagecheck.sh BUILD-FOLDER VERSION
set -u
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
bad() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (package dpkg-dev; tools/setup.sh installs it)"; exit 1; }
done

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$work/out/corvane_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
    cat "$work/cpack.log"
    echo "FAIL: no corvane_${version}_${arch}.deb; cpack wrote: $(cd "$work/out" && ls -- *.deb 2>/dev/null)"
    exit 1
fi

# The files: these and nothing else, owned by root, the program executable.
dpkg-deb -c "$deb" >"$work/contents" || { bad "dpkg-deb -c cannot read the package"; exit 1; }
share=./usr/share
expected=(./usr/bin/corvane "$share/applications/corvane.desktop" "$share/mime/packages/corvane.xml"
          "$share/icons/hicolor/scalable/apps/corvane.svg" "$share/doc/corvane/guide.txt")
for size in 16 24 32 48 64 128 256; do
    expected+=("$share/icons/hicolor/${size}x${size}/apps/corvane.png")
done
awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
while read -r file; do bad "the package lacks $file"; done < <(comm -13 "$work/files" "$work/expected")
while read -r file; do bad "the package holds $file, which is not the program's"; done < <(comm -23 "$work/files" "$work/expected")
grep -E ' \./usr/(local/)?include/|\.a$|gtest|gmock' "$work/contents" && bad "headers, static libraries or test files in the package"
notroot=$(awk '$2 != "root/root" { print $6 }' "$work/contents")
[ -z "$notroot" ] || bad "not owned by root: $notroot"
grep -Eq '^-rwxr-xr-x .* \./usr/bin/corvane$' "$work/contents" || bad "usr/bin/corvane is not -rwxr-xr-x"
openfolders=$(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $6 }' "$work/contents")
[ -z "$openfolders" ] || bad "folders that are not drwxr-xr-x: $openfolders"

# The control data.
dpkg-deb -I "$deb" >"$work/info" || bad "dpkg-deb -I cannot read the package"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = corvane ] || bad "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || bad "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || bad "Architecture is '$(field Architecture)', not $arch"
[ "$(field Section)" = utils ] || bad "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || bad "Priority is '$(field Priority)'"
[ -n "$(field Maintainer)" ] || bad "no Maintainer"
field Description | grep -q 'name.vrex' || bad "the description does not say what the program does"
depends=$(field Depends)
for lib in 'libsdl2-2\.0-[0-9]+' 'libfreetype[0-9]+' 'libfontconfig[0-9]+' 'zlib1g' 'libdeflate[0-9]+' 'libsodium[0-9]+' 'libstdc\+\+6' 'libc6' 'fonts-font-awesome'; do
    echo "$depends" | tr ',' '\n' | grep -Eq "^ *$lib( |$)" || bad "Depends lacks $lib: $depends"
done
echo "$depends" | grep -q -- '-dev' && bad "Depends names a -dev package: $depends"

# The packaged program runs: no display, a scratch home.
dpkg-deb -x "$deb" "$work/root" || bad "dpkg-deb -x failed"
program=$work/root/usr/bin/corvane
mkdir -p "$work/home" "$work/plain"
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$work/home" timeout 20 "$program" "$@"
}
if [ -x "$program" ]; then
    run --help >"$work/help" 2>&1 || bad "corvane --help failed: $(cat "$work/help")"
    grep -q -- '--encrypt' "$work/help" || bad "corvane --help shows no usage: $(cat "$work/help")"
    [ "$(run --version 2>&1)" = "Corvane $version" ] || bad "corvane --version says '$(run --version 2>&1)'"
    printf 'plain text to protect\n' >"$work/plain/note.txt"
    printf 'a password\n' >"$work/password"
    run --encrypt --quiet --password-file "$work/password" "$work/plain/note.txt" >"$work/log" 2>&1 ||
        bad "the packaged program failed to encrypt: $(cat "$work/log")"
    [ -f "$work/plain/note.txt.vrex" ] && [ ! -e "$work/plain/note.txt" ] || bad "encrypting left $(ls "$work/plain")"
    run --decrypt --quiet --password-file "$work/password" "$work/plain/note.txt.vrex" >"$work/log" 2>&1 ||
        bad "the packaged program failed to decrypt: $(cat "$work/log")"
    [ "$(cat "$work/plain/note.txt" 2>/dev/null)" = 'plain text to protect' ] || bad "decrypting did not give the text back"
fi

[ "$failures" -eq 0 ] || { echo "--- dpkg-deb -I"; cat "$work/info"; echo "--- dpkg-deb -c"; cat "$work/contents"; exit 1; }
echo "corvane_${version}_${arch}.deb:"
sed -n 's/^ \(Package\|Version\|Architecture\|Depends\):/  \1:/p' "$work/info"
echo "  $(wc -l <"$work/files") files, the packaged program runs"
