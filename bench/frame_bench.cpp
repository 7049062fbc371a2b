// CPU to build one frame of the real views, headless (no GL): the frame update
// with the cards or the table, for the built-in catalog and for large ones; a
// start's first frame and the backdrop it paints; the details drawer of an app
// with many releases or a huge description; and the layout of a huge text cut to
// a few rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "base/palette.h"
#include "catalog/catalog.h"
#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "look/aurora.h"
#include "look/fonts.h"
#include "support/app_fixture.h"
#include "ui/access.h"
#include "ui/text.h"
#include "views/frame_update.h"
#include "views/views.h"

namespace {

std::string catalog_of(int apps) {
    std::string text;
    for (int i = 0; i < apps; ++i) {
        const std::string n = std::to_string(i);
        text += "[[apps]]\nid = \"app" + n + "\"\nname = \"Orvane App" + n + "\"\ntagline = \"Tagline " + n +
                "\"\nheadline = \"A headline long enough to wrap on the large card of the cards view.\"\n" +
                "publisher = \"Orvane\"\nglyph = \"" + (i % 2 ? "finch" : "none") + "\"\n" +
                "releases = [ { version = \"1." + n + ".0\", date = \"2026-11-16\" } ]\n\n";
    }
    return text;
}

// `read`: a screen reader listens, so each frame also builds the tree and turns it
// into screen pixels for the bridge, as the window does.
void frames(benchmark::State& state, ov::View view, bool read = false) {
    ov::test::AppFixture fixture;
    ov::LauncherApp app = fixture.make();
    if (state.range(0) > 0)
        app.set_apps(std::move(ov::parse_catalog(catalog_of(static_cast<int>(state.range(0))))->apps));
    app.settings.view = view;
    ov::test::Harness harness(1440, 748);
    const auto draw = [&](ov::ui::Frame& frame) { ov::update(app, frame); };
    harness.move({700, 400}, draw);  // settle: first frame writes the files
    harness.frame([read] { ov::ui::want_access(read); });
    for (auto _ : state) {
        harness.frame(draw);
        if (read) benchmark::DoNotOptimize(ov::ui::screen_tree("Suite OV", {0, 0, 1440, 748}, 1, true));
    }
}

void BM_CardsFrame(benchmark::State& state) { frames(state, ov::View::Grid); }
void BM_TableFrame(benchmark::State& state) { frames(state, ov::View::Table); }
void BM_CardsFrameRead(benchmark::State& state) { frames(state, ov::View::Grid, true); }
void BM_TableFrameRead(benchmark::State& state) { frames(state, ov::View::Table, true); }

// 0: the built-in catalog.
BENCHMARK(BM_CardsFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardsFrameRead)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFrameRead)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A start's first frame: what it paints, decodes and lays out once (the backdrop,
// the icons, the pictures), with the launcher made anew each time.
void BM_FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            ov::test::AppFixture fixture;
            ov::LauncherApp app = fixture.make();
            ov::test::Harness harness(1440, 748);
            state.ResumeTiming();
            harness.frame([&](ov::ui::Frame& frame) { ov::update(app, frame); });
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

// The backdrop of a 1440 × 748 window at its detail, light and dark.
void BM_PaintBackdrop(benchmark::State& state) {
    const ov::Palette palette = state.range(0) ? ov::dark_palette() : ov::light_palette();
    const int w = int(std::ceil(1440 * ov::kBackdropDetail)), h = int(std::ceil(748 * ov::kBackdropDetail));
    for (auto _ : state) benchmark::DoNotOptimize(ov::paint_backdrop({0, 0, 1440, 748}, w, h, palette));
}
BENCHMARK(BM_PaintBackdrop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// About 10 MB of words with a line feed now and then.
std::string huge_text() {
    const std::string words = "Heron sorts the day's work into columns by urgency, offline and on this machine. ";
    std::string text;
    for (int i = 0; text.size() < 10'000'000; ++i) text += i % 50 == 49 ? "Next paragraph.\n" : words;
    return text;
}

// The drawer open on one app; the other frames of the window are left out.
void drawer_frames(benchmark::State& state, ov::AppEntry entry) {
    ov::test::AppFixture fixture;
    ov::LauncherApp app = fixture.make();
    app.set_apps({std::move(entry)});
    app.details = app.apps()[0].id;
    ov::test::Harness harness(1440, 748);
    const auto draw = [&] { ov::draw_details(app, {0, 0, 1440, 748}); };
    harness.move({1000, 400}, draw);
    for (auto _ : state) harness.frame(draw);
}

ov::AppEntry bench_app() {
    ov::AppEntry entry;
    entry.id = "heron";
    entry.name = "Orvane Heron";
    entry.headline = "Plan the day in columns.";
    return entry;
}

void BM_DrawerReleases(benchmark::State& state) {
    ov::AppEntry entry = bench_app();
    for (int i = static_cast<int>(state.range(0)); i > 0; --i) {
        ov::Release& r = entry.releases.emplace_back();
        r.version = "1." + std::to_string(i);
        r.date = "2026-03-01";
        r.notes = {"Faster start on older machines, and a fix for the sync of shared boards.",
                   "Columns remember their width."};
    }
    drawer_frames(state, std::move(entry));
}
BENCHMARK(BM_DrawerReleases)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DrawerHugeAbout(benchmark::State& state) {
    ov::AppEntry entry = bench_app();
    entry.about = huge_text();
    drawer_frames(state, std::move(entry));
}
BENCHMARK(BM_DrawerHugeAbout)->Unit(benchmark::kMillisecond);

// A 10 MB description on a card: two rows of it.
void BM_LayoutHugeTextTwoRows(benchmark::State& state) {
    ov::test::Harness harness;
    harness.frame([] {});
    const ov::ui::TextJob job{huge_text(), {ov::proportional_font(14), 0, 0}, {.max_width = 400, .max_rows = 2}};
    for (auto _ : state) benchmark::DoNotOptimize(ov::ui::layout(job));
}
BENCHMARK(BM_LayoutHugeTextTwoRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
