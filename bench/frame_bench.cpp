// CPU to build one frame of the real views, headless (no GL): the frame update
// with the cards or the table, for the built-in catalog and for large ones.
#include <benchmark/benchmark.h>

#include <string>

#include "app/frame_update.h"
#include "app/launcher_app.h"
#include "catalog/catalog.h"
#include "gui/harness.h"
#include "support/app_fixture.h"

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

void frames(benchmark::State& state, ov::View view) {
    ov::test::AppFixture fixture;
    ov::LauncherApp app = fixture.make();
    if (state.range(0) > 0) app.apps = std::move(ov::parse_catalog(catalog_of(static_cast<int>(state.range(0))))->apps);
    app.settings.view = view;
    ov::test::Harness harness(1440, 748);
    const auto draw = [&](ov::ui::Frame& frame) { ov::update(app, frame); };
    harness.move({700, 400}, draw);  // settle: first frame writes the files
    for (auto _ : state) harness.frame(draw);
}

void BM_CardsFrame(benchmark::State& state) { frames(state, ov::View::Grid); }
void BM_TableFrame(benchmark::State& state) { frames(state, ov::View::Table); }

// 0: the built-in catalog.
BENCHMARK(BM_CardsFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
