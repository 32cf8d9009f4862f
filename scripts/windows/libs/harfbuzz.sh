# HarfBuzz on FreeType: shapes the text watermarks.
from=libharfbuzz-dev
deps=(freetype)
build() {
  local off=(glib gobject cairo chafa icu graphite gdi directwrite coretext tests
             introspection docs benchmark)
  meson_lib -Dfreetype=enabled $(printf -- '-D%s=disabled ' "${off[@]}")
}
