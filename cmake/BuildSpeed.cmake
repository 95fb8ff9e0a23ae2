# What keeps the build quick on a small machine: the LLVM linker where it is installed (the
# test binaries are large and GNU ld spends seconds on each), and precompiled headers for the
# test binaries, whose files all parse gtest and the same standard and engine headers first.
find_program(QUIBO_LLD ld.lld)
if(QUIBO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(QUIBO_TEST_PCH
    <gtest/gtest.h> <algorithm> <chrono> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <set> <sstream> <string> <thread> <utility> <vector>)
set(QUIBO_GAME_TEST_PCH
    <kite/core/director.hpp> <kite/core/scene.hpp> <kite/gfx/sprite.hpp>
    <kite/testing/driver.hpp> <app/globals.hpp> <app/scene_flow.hpp> <data/game_data.hpp>
    <stage/game_scene.hpp>)

# quibo_precompile_test(target [extra headers...])
function(quibo_precompile_test target)
  target_precompile_headers(${target} PRIVATE ${QUIBO_TEST_PCH} ${ARGN})
endfunction()
