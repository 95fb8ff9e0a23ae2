# Project-wide warning set. Every target of ours links quibo_warnings.
add_library(quibo_warnings INTERFACE)
target_compile_options(quibo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2
  -Wimplicit-fallthrough)
if(QUIBO_WERROR)
  target_compile_options(quibo_warnings INTERFACE -Werror)
endif()
# GCC 12's optimiser reports these inside libstdc++ itself (std::variant, std::string moves and
# concatenation) where nothing is wrong, and a use after free where two weak references share
# one count it cannot follow; the debug and sanitizer builds keep them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(quibo_warnings INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-maybe-uninitialized -Wno-null-dereference -Wno-restrict -Wno-stringop-overflow
      -Wno-use-after-free>)
endif()
