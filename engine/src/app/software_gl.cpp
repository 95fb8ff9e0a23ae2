/*
 * Answers from environment variables and device nodes, and later from the GL driver's own name,
 * whether OpenGL would be rasterized on the CPU. The first check needs no window; the second
 * inspects a live renderer and needs its GL context to be current. Setting KITE_RENDERER to opengl
 * makes both answer false, whatever the machine reports.
 */
#include "software_gl.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "kite/base/log.hpp"

namespace kite::detail {
namespace {

// The match is exact and case-sensitive, and an unset variable matches nothing.
bool setTo(const char* variable, std::string_view value) {
    const char* set = std::getenv(variable);
    return set != nullptr && value == set;
}

bool mesaAskedForSoftware() {
    // Unset, empty and "0" count as off; any other text, even "false", counts as on.
    const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    return (always != nullptr && *always != '\0' && std::strcmp(always, "0") != 0) ||
           setTo("GALLIUM_DRIVER", "llvmpipe") || setTo("GALLIUM_DRIVER", "softpipe");
}

// Without a DRM device Mesa has nothing to drive but its own rasterizer.
bool hasGpuDevice() {
#if defined(__linux__)
    // With an error code, a missing /dev/dri yields an empty range instead of an exception, so the
    // answer is then false.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

bool softwareGlExpected() {
    // Tested first so that an explicit choice of OpenGL outranks the Mesa variables and the device
    // check.
    if (setTo("KITE_RENDERER", "opengl")) {
        return false;
    }
    return setTo("KITE_RENDERER", "software") || mesaAskedForSoftware() || !hasGpuDevice();
}

bool drawsThroughSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // The six-letter prefix accepts both "opengl" and "opengles2". The context test comes last
    // because glGetString is meaningful only with a current context.
    if (renderer == nullptr || setTo("KITE_RENDERER", "opengl") ||
        SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up through SDL, so this code needs no link to a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (text.find(software) != std::string_view::npos) {
            log("renderer: OpenGL is %s, a software rasterizer", std::string(text).c_str());
            return true;
        }
    }
    return false;
}

SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
    // Otherwise SDL would back the window's pixels with an OpenGL texture after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        log("renderer: software unavailable: %s", SDL_GetError());
        return nullptr;
    }
    log("renderer: using software (OpenGL here would be a software rasterizer too)");
    return renderer;
}

}  // namespace kite::detail
