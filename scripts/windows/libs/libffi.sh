# libffi: GObject's closures, which libvips' operations go through.
from=libffi-dev
deps=()
build() {
  autotools_lib --disable-docs --disable-multi-os-directory
}
