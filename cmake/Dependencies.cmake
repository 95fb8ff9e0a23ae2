# Every third-party library comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
# Pictures are shrunk to the window's size with pixman's area filter.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)

if(QUIBO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUIBO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

find_package(nlohmann_json 3.11 REQUIRED)
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
# libzip's CMake file names tools of another package; pkg-config needs only the library.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(OpenSSL REQUIRED)
find_package(Boost 1.74 REQUIRED)
