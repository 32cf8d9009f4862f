# Qt's Japanese translation (file and colour dialogs, standard buttons),
# compiled from Debian's source with the installed Linux lrelease.
from=qt6-translations-l10n
deps=()
build() {
  mkdir -p "$prefix/translations"
  /usr/lib/qt6/bin/lrelease -silent translations/qtbase_ja.ts -qm "$prefix/translations/qtbase_ja.qm"
}
