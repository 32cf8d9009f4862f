# PCRE2 (8-bit, with JIT as Debian builds it): GLib's regular expressions.
from=libpcre2-dev
deps=()
build() {
  cmake_lib -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=ON
}
