// Frames drawn in part (only what changed since the picture on screen) against the
// same frames drawn whole, through the real OpenGL present step under a virtual X
// server: the pictures must be equal to the last bit.
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "look/fonts.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/app_fixture.h"
#include "support/on_path.h"
#include "support/temp_dir.h"
#include "ui/context.h"
#include "ui/gl_textures.h"
#include "ui/present.h"
#include "ui/shell.h"
#include "views/frame_update.h"

namespace ov {
namespace {

constexpr const char* kUnderX = "SUITEOV_TEST_UNDER_XVFB";

// Draws the same frames in part and whole, kept as `keeping` says, and compares them.
void compare_frames(ui::Keeping keeping) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("repaint", 0, 0, 1440, 748, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ASSERT_TRUE(ImGui_ImplSDL2_InitForOpenGL(window, gl));
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 130"));

    test::AppFixture fixture;
    {
        // As the shell sets them up: textures counted by name.
        ui::TextureGenerations generations;
        ui::Context context;
        context.textures = {[&](const ui::Image& image) {
                                const ImTextureID id = ui::create_gl_texture(image);
                                generations.made(id);
                                return id;
                            },
                            [&](ImTextureID id) {
                                generations.freed(id);
                                ui::destroy_gl_texture(id);
                            }};
        ui::attach(&context);
        install_fonts(1.0f);
        context.font_texture = ui::upload_font_atlas(*io.Fonts, true);

        // A download runs (a simulated one, whose fill moves as the clock does),
        // toasts come and a menu opens over the cards.
        LauncherApp app = fixture.make("install:heron");
        ui::Presenter partial(window, false, keeping), whole(window, true, keeping);
        const Color clear = ui::WindowDesc{}.clear_color;
        int partial_frames = 0, job_frames = 0;
        constexpr int kFrames = 90;
        for (int n = 0; n < kFrames; ++n) {
            fixture.time->advance(std::chrono::milliseconds(50));
            if (n == 20 || n == 45)
                app.toasts.push_back({"Toast " + std::to_string(n), app.clock.monotonic() + kToastLife});
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            io.MousePos = n < 60 ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(700.0f + float(n), 300.0f);
            ui::Frame frame;
            ui::frame_body(frame, [&](ui::Frame& f) {
                update(app, f);
                if (n == 50) ImGui::OpenPopup("menu");
                if (ImGui::BeginPopup("menu")) {
                    ImGui::MenuItem("Open");
                    ImGui::MenuItem("Check for updates", nullptr, n % 2 == 0);
                    ImGui::MenuItem("Uninstall");
                    ImGui::EndPopup();
                }
            });
            job_frames += app.jobs.empty() ? 0 : 1;
            ImDrawData& drawn = *ImGui::GetDrawData();
            const ui::PixelBox box = partial.damage(drawn, window, clear, n == 0, generations);
            const auto part = partial.present(drawn, window, clear, box, true);
            const ui::PixelBox all = whole.damage(drawn, window, clear, n == 0, generations);
            const auto full = whole.present(drawn, window, clear, all, true);
            ASSERT_TRUE(part && full);
            const long long area = (long long)part->width * part->height;
            partial_frames += box.area() > 0 && box.area() * 2 <= area ? 1 : 0;
            long long differ = 0;
            for (std::size_t i = 0; i < part->rgba.size(); i += 4)
                differ += part->rgba[i] != full->rgba[i] || part->rgba[i + 1] != full->rgba[i + 1] ||
                          part->rgba[i + 2] != full->rgba[i + 2] || part->rgba[i + 3] != full->rgba[i + 3];
            ASSERT_EQ(differ, 0) << "frame " << n << ": " << differ << " pixels differ; damage x " << box.x0 << "-"
                                 << box.x1 << ", y " << box.y0 << "-" << box.y1;
        }
        // The comparison is worth something only if frames were drawn in part.
        EXPECT_GT(partial_frames, 10);
        EXPECT_GT(job_frames, 10);
        std::printf("frames drawn in part: %d of %d, kept in the %s\n", partial_frames, kFrames,
                    partial.in_back_buffer() ? "back buffer" : "framebuffer object");
        ui::attach(nullptr);
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// Started by the test below under xvfb-run; skipped anywhere else.
TEST(PartialRepaintUnderX, EveryFrameEqualsTheWholeRepaint) {
    if (!platform::env(kUnderX)) GTEST_SKIP() << "runs under xvfb-run, started by PartialRepaint";
    // Kept in the back buffer and shown in part (GLX_MESA_copy_sub_buffer under Xvfb),
    // and kept in a framebuffer object, as where the system cannot show a part.
    for (const ui::Keeping keeping : {ui::Keeping::Best, ui::Keeping::Framebuffer}) {
        SCOPED_TRACE(keeping == ui::Keeping::Best ? "kept in the back buffer" : "kept in a framebuffer");
        compare_frames(keeping);
        if (HasFatalFailure()) return;
    }
}

// A box reaching past the back buffer (a window the window manager has just made
// smaller) is refused by X; the launcher must live on and swap instead.
TEST(PartialRepaintUnderX, ACopyPastTheWindowIsRefusedAndTheProgramLivesOn) {
    if (!platform::env(kUnderX)) GTEST_SKIP() << "runs under xvfb-run, started by PartialRepaint";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("refused", 0, 0, 200, 100, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    {
        const std::optional<ui::SubBufferCopy> copy = ui::SubBufferCopy::make(window);
        const char* driver = SDL_GetCurrentVideoDriver();
        ASSERT_TRUE(copy) << "Xvfb's GLX offers GLX_MESA_copy_sub_buffer (video driver: " << (driver ? driver : "none")
                          << ")";
        SDL_GL_SwapWindow(window);
        EXPECT_TRUE(copy->copy({0, 0, 200, 100}));
        EXPECT_FALSE(copy->copy({0, 0, 4000, 3000}));
        EXPECT_TRUE(copy->copy({10, 10, 50, 50}));  // and the next one goes through
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(PartialRepaint, FramesDrawnInPartEqualWholeOnesUnderX) {
    if (!test::on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    test::ScopedEnv under(kUnderX, "1");
    test::ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1");
    // X or nothing: SDL would otherwise fall back to a window of another kind, which
    // has no X copy, when the display cannot be reached, and the failure would hide why.
    test::ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");  // the system's GL libraries leak at exit
    const std::string self = platform::path_to_utf8(std::filesystem::canonical("/proc/self/exe"));
    auto child = platform::Child::start(
        "xvfb-run", {"-a", "-s", "-screen 0 1600x900x24", self, "--gtest_filter=PartialRepaintUnderX.*"});
    ASSERT_TRUE(child) << child.error();
    // Generous: a loaded machine under the sanitizers draws slowly.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    std::optional<platform::ExitStatus> status;
    while (!status && std::chrono::steady_clock::now() < give_up) {
        auto polled = child->poll();
        ASSERT_TRUE(polled) << polled.error();
        if (*polled) status = **polled;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!status) child->terminate();
    ASSERT_TRUE(status) << "the comparison did not finish";
    EXPECT_TRUE(status->success) << status->text << ": the comparison under xvfb-run failed (its output is above)";
}

}  // namespace
}  // namespace ov
