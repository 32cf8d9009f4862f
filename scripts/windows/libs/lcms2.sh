# Little CMS: libvips' ICC transforms to sRGB. Built with autotools as Debian
# builds it: the Meson build's module definition names the DLL LCMS2.DLL in
# the import library while the file it makes is liblcms2-2.dll.
from=liblcms2-dev
deps=()
build() {
  autotools_lib --without-jpeg --without-tiff
}
