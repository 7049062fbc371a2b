// The floor for the launcher's start-up: a bare SDL2 + OpenGL 3 + Dear ImGui
// window of the same size, one frame with one small ImGui window in it, one
// buffer swap. Prints "first frame" on standard output right after the swap,
// then names the OpenGL renderer on standard error, and exits. scripts/perf.sh
// times the line from before it starts the program, as it does for the launcher.
//   suiteov_bare_window --repaint-hz 20   keeps repainting the same frame that
// often until it is closed (SIGTERM): the floor for the CPU of a running job.
//   suiteov_bare_window --empty-first-frame   leaves the window's size to ImGui,
// which hides a window it sizes in the window's first frame: that frame is a
// cleared buffer, and nothing is drawn.
#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int repaint_hz = 0;
    bool empty_first_frame = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repaint-hz") == 0 && i + 1 < argc) repaint_hz = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--empty-first-frame") == 0)
            empty_first_frame = true;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1440, 748,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "cannot open an OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(1);

    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 130");
    SDL_ShowWindow(window);

    const auto frame = [window, empty_first_frame] {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        // Sized here: a window ImGui sizes to its content is hidden in its first
        // frame, which would then draw nothing at all.
        if (!empty_first_frame) ImGui::SetNextWindowSize(ImVec2(240, 80), ImGuiCond_Always);
        ImGui::Begin("bare");
        ImGui::TextUnformatted("One frame.");
        ImGui::End();
        ImGui::Render();
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
    };
    frame();
    std::puts("first frame");
    std::fflush(stdout);
    std::fprintf(stderr, "%s, OpenGL %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (repaint_hz > 0) {
        const Uint32 period = 1000 / Uint32(repaint_hz);
        Uint32 next = SDL_GetTicks() + period;
        for (bool running = true; running;) {
            const Uint32 now = SDL_GetTicks();
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, SDL_TICKS_PASSED(now, next) ? 0 : int(next - now)) == 1) {
                do {
                    ImGui_ImplSDL2_ProcessEvent(&event);
                    running = running && event.type != SDL_QUIT;
                } while (SDL_PollEvent(&event) == 1);
                if (!SDL_TICKS_PASSED(SDL_GetTicks(), next)) continue;
            }
            if (!running) break;
            frame();
            next += period;
            if (SDL_TICKS_PASSED(SDL_GetTicks(), next)) next = SDL_GetTicks() + period;
        }
    }

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
