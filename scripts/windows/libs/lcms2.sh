# Little CMS: libvips' ICC transforms to sRGB.
from=liblcms2-dev
deps=()
build() {
  meson_lib
}
