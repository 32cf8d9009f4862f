# Expat: libvips' XML (its .vips metadata and XMP).
from=libexpat1-dev
deps=()
build() {
  cmake_lib -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
}
