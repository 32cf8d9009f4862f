# libjpeg-turbo with its SIMD code (nasm): libvips' and libtiff's JPEG.
from=libjpeg62-turbo-dev
deps=()
build() {
  cmake_lib -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF
}
