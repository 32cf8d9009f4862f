# GoogleTest and GMock for the test executable, linked statically into it.
from=libgtest-dev
deps=()
build() {
  cmake_lib -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}
