# Expat: libvips' XML (its .vips metadata and XMP). Built with autotools as
# Debian builds it: Debian's security patches test XML_DTD == 1, which only
# the autotools configuration defines. The configure script is made here, in
# a copy of the source's expat/ folder.
from=libexpat1-dev
deps=()
build() {
  cp -a expat "$bld.src"
  (cd "$bld.src" && autoreconf -fi >/dev/null 2>&1)
  src=$bld.src autotools_lib --without-docbook --without-xmlwf --without-examples --without-tests
  rm -rf "$bld.src"
}
