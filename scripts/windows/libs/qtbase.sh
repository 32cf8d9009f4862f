# Qt: Core, Gui, Widgets, Network (Schannel for TLS) and Test. The host tools
# (moc, rcc, uic) are the installed Linux Qt's. Qt's bundled image and font
# libraries are used so that Qt depends on no other library of this cache.
from=qt6-base-dev
deps=()
build() {
  local off=(
    sql dbus xml concurrent printsupport vulkan icu glib zstd brotli
    openssl gssapi libproxy sctp
    # The Wintab header is not in Debian's source; pen events are not used.
    tabletevent
    system_zlib system_png system_jpeg system_freetype system_harfbuzz system_pcre2
    system_doubleconversion
    fontconfig
  )
  local flags=()
  for f in "${off[@]}"; do flags+=(-DFEATURE_$f=OFF); done
  cmake_lib -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_schannel=ON -DINPUT_openssl=no "${flags[@]}"
}
