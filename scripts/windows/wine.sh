# Sourced by the Windows checks: wine64 with a prefix of our own in
# build-win64/wine, and Windows names for Linux paths (wine's drive Z: is /).
wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64  # Debian keeps it out of PATH
if [ -z "$wine" ] || ! "$wine" --version >/dev/null 2>&1; then
  echo "SKIPPED: the Windows checks need wine64, which is not installed or does not run here"
  exit 0
fi
# No Mono or Gecko prompts; UTF-8 so that Japanese arguments reach the programs intact.
export WINEPREFIX=$PWD/build-win64/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
win_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
stop_wine() { "$(dirname "$wine")/wineserver" -k 2>/dev/null || true; }
