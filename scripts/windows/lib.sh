# Helpers for the library recipes in scripts/windows/libs/. Sourced by
# build-libs.sh, which sets: src (the unpacked Debian source), bld (an empty
# or half-built build directory), prefix (where everything is installed).
win_triple=x86_64-w64-mingw32
recipes_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$recipes_dir/../.." && pwd)
toolchain=$repo_dir/cmake/mingw-w64.cmake
jobs=${ORVANE_WIN_JOBS:-2}

cmake_lib() {
  cmake -G Ninja -S "$src${cmake_subdir:+/$cmake_subdir}" -B "$bld" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVANE_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  cmake --build "$bld" -j "$jobs"
  cmake --install "$bld"
}

meson_lib() {
  sed "s|@PREFIX@|$prefix|g" "$recipes_dir/meson-cross.ini" >"$bld.cross.ini"
  local again=()
  [ ! -f "$bld/build.ninja" ] || again=(--reconfigure)
  meson setup "${again[@]}" "$bld" "$src" --cross-file "$bld.cross.ini" --prefix "$prefix" \
    --libdir lib --buildtype release --default-library shared --wrap-mode nodownload "$@"
  meson compile -C "$bld" -j "$jobs"
  meson install -C "$bld" --no-rebuild
}

autotools_configure() {
  mkdir -p "$bld"
  (cd "$bld" && "$src/configure" --host=$win_triple --prefix="$prefix" \
    --enable-shared --disable-static --disable-dependency-tracking \
    CC="ccache $win_triple-gcc-posix" CXX="ccache $win_triple-g++-posix" \
    CFLAGS="-O2" CXXFLAGS="-O2" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= "$@")
}

autotools_lib() {
  autotools_configure "$@"
  make -C "$bld" -j "$jobs"
  make -C "$bld" install
}
