# libtiff with the codecs an illustration is likely to use: deflate (through
# libdeflate), LZW, PackBits, JPEG and WebP. ZSTD, LZMA, JBIG and LERC are left
# out (rare in pictures, and each a library more).
from=libtiff-dev
deps=(zlib libjpeg-turbo libdeflate libwebp)
build() {
  cmake_lib -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dzlib=ON -Djpeg=ON -Dlibdeflate=ON -Dwebp=ON -Djpeg12=OFF \
    -Dzstd=OFF -Dlzma=OFF -Djbig=OFF -Dlerc=OFF -Dcxx=OFF
}
