#!/usr/bin/env bash
# Gathers the cross-built programs and everything they load into a portable
# folder and zips it: the two programs, the DLLs they (and Qt's plugins) need,
# Qt's Windows platform, style, icon and Schannel TLS plugins, Qt's Japanese
# translation, the icon, and every library's licence.
# Usage: scripts/windows/package.sh OUT_DIR   (after scripts/windows/build-orvane.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
out_dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$(scripts/windows/build-libs.sh --prefix)
bin=build-win64/build/bin
version=$(sed -n 's/^project(orvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=Orvane-$version-win64
stage=build-win64/$name
triple=x86_64-w64-mingw32
# The C++ runtime of the compiler; Windows' own DLLs are not shipped.
runtime=(/usr/lib/gcc/$triple/12-posix/libstdc++-6.dll /usr/lib/gcc/$triple/12-posix/libgcc_s_seh-1.dll
         /usr/$triple/lib/libwinpthread-1.dll)

rm -rf "$stage"
mkdir -p "$stage/translations" "$stage/licenses"
install -m755 "$bin/orvane.exe" "$bin/orvane-batch.exe" "$stage/"
for plugin in platforms/qwindows styles/qwindowsvistastyle imageformats/qico tls/qschannelbackend; do
  install -D -m755 "$prefix/plugins/$plugin.dll" "$stage/$plugin.dll"
done

# DLLs named in the import tables, followed until nothing new appears.
dll_path() {
  local f
  for f in "$prefix/bin/$1" "${runtime[@]}"; do
    if [ -f "$f" ] && [ "${f##*/}" = "$1" ]; then echo "$f"; return; fi
  done
}
pending=("$stage"/*.exe "$stage"/*/*.dll)
declare -A seen=()
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -z "${seen[${dll,,}]:-}" ] || continue
    seen[${dll,,}]=1
    found=$(dll_path "$dll")
    [ -n "$found" ] || continue  # one of Windows' own
    install -m755 "$found" "$stage/"
    pending+=("$stage/$dll")
  done
done
find "$stage" -name '*.exe' -o -name '*.dll' | xargs $triple-strip --strip-unneeded

# Qt's Japanese translation is the Linux build's own file (qt6-translations-l10n):
# the catalogue is the same on every system, and the source package's
# tarball is out of reach from here.
cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
# Qt looks for its plugins and translations beside the programs.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$stage/qt.conf"
cp resources/icon.ico "$stage/"
cp resources/fonts/Karla-OFL.txt "$stage/licenses/Karla-font.txt"
for lib in "$prefix"/share/licenses/*/; do
  lib=$(basename "$lib")
  [ "$lib" = googletest ] || cp "$prefix/share/licenses/$lib/copyright" "$stage/licenses/$lib.txt"
done

rm -f "$out_dir/$name.zip"
(cd "$(dirname "$stage")" && cmake -E tar cf "$out_dir/$name.zip" --format=zip "$name")
echo "$out_dir/$name.zip"
