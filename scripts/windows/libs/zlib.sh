# zlib: deflate streams for libpng, libtiff, FreeType and glib.
from=zlib1g-dev
deps=()
build() {
  # Debian's source leaves out zlib's win32 folder, whose version resource
  # zlib's CMake compiles into the DLL: a short one stands in, in a copy.
  cp -a . "$bld.src"
  mkdir -p "$bld.src/win32"
  printf '1 VERSIONINFO\nBEGIN\n BLOCK "StringFileInfo"\n BEGIN\n  BLOCK "040904E4"\n  BEGIN\n   VALUE "FileDescription", "zlib data compression library"\n  END\n END\nEND\n' \
    >"$bld.src/win32/zlib1.rc"
  src=$bld.src cmake_lib -DINSTALL_PKGCONFIG_DIR="$prefix/lib/pkgconfig"
  rm -rf "$bld.src"
  # zlib.pc links -lz while zlib's CMake names the import library libzlib;
  # the static copy is never wanted.
  mv "$prefix/lib/libzlib.dll.a" "$prefix/lib/libz.dll.a"
  rm -f "$prefix/lib/libzlibstatic.a"
}
