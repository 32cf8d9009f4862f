# GLib (glib, gobject, gmodule, gio): libvips' base. No tests, docs or NLS.
from=libglib2.0-dev
deps=(zlib libffi pcre2 gettext)
build() {
  meson_lib -Dtests=false -Dinstalled_tests=false -Dnls=disabled -Dman=false -Dgtk_doc=false \
    -Dlibmount=disabled -Dselinux=disabled -Dxattr=false -Dsysprof=disabled -Dlibelf=disabled \
    -Ddtrace=false -Dsystemtap=false
}
