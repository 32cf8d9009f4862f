# nlohmann/json: headers and the CMake package config.
from=nlohmann-json3-dev
deps=()
build() {
  cmake_lib -DJSON_BuildTests=OFF -DJSON_Install=ON -DJSON_MultipleHeaders=ON
}
