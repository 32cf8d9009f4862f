# libexif: libvips reads the EXIF orientation with it. The source has no
# configure script, so it is made here, in a copy.
from=libexif-dev
deps=()
build() {
  cp -a . "$bld"
  (cd "$bld" && autoreconf -fi >/dev/null 2>&1)
  src=$bld autotools_lib --disable-nls --disable-docs
}
