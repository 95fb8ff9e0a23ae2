// The floor the game is measured against: a bare SDL2 window of the game's size that presents
// a cleared frame at 60 frames a second, and nothing else. It prints one line when its first
// frame is presented, and runs until it is closed or sent SIGTERM.

#include <SDL.h>

#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare window: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare SDL2 window", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 540, 1170, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "bare window: no window or renderer: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 interval = frequency / 60;
    Uint64 due = SDL_GetPerformanceCounter();
    bool first = true;
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            quit = quit || event.type == SDL_QUIT;
        }
        SDL_SetRenderDrawColor(renderer, 32, 32, 48, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (first) {
            first = false;
            std::fprintf(stderr, "bare window: first frame presented\n");
        }
        due += interval;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (due > now) {
            SDL_Delay(static_cast<Uint32>((due - now) * 1000U / frequency));
        } else {
            due = now;
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
