#!/usr/bin/env bash
# Runs the cross-built unit tests under wine with Qt's offscreen platform,
# beside the package's DLLs, leaving out (and naming) what wine cannot run.
# Usage: scripts/windows/check-tests.sh PACKAGE_FOLDER   (after build-orvane.sh --target orvane_tests)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine.sh
pkg=$1
prefix=$(scripts/windows/build-libs.sh --prefix)
run=build-win64/tests
rm -rf "$run"
cp -a "$pkg" "$run"
cp build-win64/build/tests/orvane_tests.exe "$prefix/bin/Qt6Test.dll" "$run/"
install -D "$prefix/plugins/platforms/qoffscreen.dll" "$run/platforms/qoffscreen.dll"

# Left out under wine, each with its reason.
left_out=(
  "ConfigFile.SaveWritesThroughSymbolicLinks|wine does not implement symbolic links (CreateSymbolicLinkW fails)"
  "DecodeImage.UnreadableFilesFailWithAMessageNamingThem|its link loop needs a symbolic link, which wine does not make"
  "TextRender.UnusableFontPathsFallBackSilently|wine's C:\\windows\\Fonts is empty, so the fallback is the built-in Latin font, not a Japanese one"
  "TextRender.JapaneseUsesRealGlyphs|wine's C:\\windows\\Fonts is empty: no Japanese font to draw with"
  "PlacerDialogTest.WindowPlaceIsRememberedOnlyWithSettings|without fonts in wine the dialog comes out 776 px wide and cannot stay at x = 40 on the 800 px offscreen screen"
  "SettingsDialogTest.FirstStartShowsDefaultsAndWritesExactlyTheDialogKeys|Qt takes the home folder from the Windows user profile, which the test cannot point at its own folder as it does with HOME"
)
filter=
for entry in "${left_out[@]}"; do
  echo "  not under wine: ${entry%%|*}: ${entry#*|}"
  filter+=":${entry%%|*}"
done
echo "== Unit tests under wine (offscreen)"
# Wine keeps QT_* variables from Windows programs; WINEQT_* reach them without the prefix.
(cd "$run" && WINEQT_QPA_PLATFORM=offscreen "$wine" orvane_tests.exe --gtest_brief=1 ${filter:+--gtest_filter=-${filter#:}})
stop_wine
