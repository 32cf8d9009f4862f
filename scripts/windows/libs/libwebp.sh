# libwebp with the mux and demux parts libvips' WebP loader uses; no tools.
from=libwebp-dev
deps=()
build() {
  local tools=(ANIM_UTILS CWEBP DWEBP GIF2WEBP IMG2WEBP VWEBP WEBPINFO WEBPMUX EXTRAS)
  cmake_lib -DWEBP_BUILD_LIBWEBPMUX=ON $(printf -- "-DWEBP_BUILD_%s=OFF " "${tools[@]}")
}
