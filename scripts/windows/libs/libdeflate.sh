# libdeflate: Orvane's own PNG reader and writer, and libtiff's deflate.
# Version 1.14 has only a makefile, whose install step leaves the DLL's
# import library behind: the three files are installed here.
from=libdeflate-dev
deps=()
build() {
  cp -a . "$bld"
  make -C "$bld" -j2 CC="ccache $win_triple-gcc-posix" CFLAGS=-O2 libdeflate.dll
  install -D -m755 "$bld/libdeflate.dll" "$prefix/bin/libdeflate.dll"
  install -D -m644 "$bld/libdeflate.lib" "$prefix/lib/libdeflate.dll.a"
  install -D -m644 libdeflate.h "$prefix/include/libdeflate.h"
  mkdir -p "$prefix/lib/pkgconfig"
  sed -e "s|@PREFIX@|$prefix|" -e "s|@LIBDIR@|$prefix/lib|" -e "s|@INCDIR@|$prefix/include|" \
    -e "s|@VERSION@|$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING.*"\(.*\)"/\1/p' libdeflate.h)|" \
    libdeflate.pc.in >"$prefix/lib/pkgconfig/libdeflate.pc"
}
