# FreeType for Orvane's text watermarks (Qt has its own copy inside).
# Compressed fonts through zlib; no PNG colour glyphs, WOFF2 or bzip2.
from=libfreetype-dev
deps=(zlib)
build() {
  cmake_lib -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
