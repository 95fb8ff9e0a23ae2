# Project-wide warning set. Every target of ours links quibo_warnings.
add_library(quibo_warnings INTERFACE)
target_compile_options(quibo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2
  -Wimplicit-fallthrough)
if(QUIBO_WERROR)
  target_compile_options(quibo_warnings INTERFACE -Werror)
endif()
