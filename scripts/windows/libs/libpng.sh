# libpng: libvips' PNG loader and saver (Debian's libvips uses libpng, not spng).
from=libpng-dev
deps=(zlib)
build() {
  autotools_lib
}
