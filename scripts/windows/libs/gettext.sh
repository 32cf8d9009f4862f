# libintl from GNU gettext: GLib needs gettext functions, which Windows' C
# library lacks. Only the library is built, without iconv (GLib brings its own
# converter on Windows, and nothing here is translated through GLib).
from=gettext-base
deps=()
build() {
  src=$src/gettext-runtime autotools_configure --disable-java --disable-csharp \
    --disable-libasprintf --disable-openmp --disable-c++ --without-libiconv-prefix am_cv_func_iconv=no
  make -C "$bld/intl" -j "$jobs"
  make -C "$bld/intl" install
}
