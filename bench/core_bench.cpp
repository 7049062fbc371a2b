// Costs of the work the launcher repeats: reading the catalog, building the list
// model every frame, translating texts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "catalog/catalog.h"
#include "catalog/default_catalog.h"
#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "i18n/translate.h"
#include "store/installed.h"
#include "store/settings.h"
#include "support/app_fixture.h"

namespace {

// Raised by the operator new at the end of this file and read by BM_Translate. It is atomic
// because new may be called from more than one thread.
std::atomic<long> allocations{0};

std::string catalog_of(int apps) {
    std::string text;
    for (int i = 0; i < apps; ++i) {
        const std::string n = std::to_string(i);
        text += "[[apps]]\nid = \"app" + n + "\"\nname = \"Orvane App " + n + "\"\ntagline = \"Tagline " + n +
                "\"\npublisher = \"Maker " + std::to_string(i % 17) + "\"\ncolor = [10, 20, 30]\n" +
                "releases = [ { version = \"1." + n + ".0\", date = \"2026-0" + std::to_string(1 + i % 9) + "-1" +
                std::to_string(i % 9) + "\", size_mb = 12.5, notes = [\"A note.\"] } ]\n\n";
    }
    return text;
}

// The text is made before the loop, so only the parsing is timed.
void BM_ParseCatalog(benchmark::State& state) {
    const std::string text = catalog_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ov::parse_catalog(text));
}
BENCHMARK(BM_ParseCatalog)->Arg(6)->Arg(1000)->Unit(benchmark::kMillisecond);

// The three arguments are the number of apps, the sort key as a number, and whether a search text
// is set; the registration below runs all twelve combinations.
void BM_VisibleGroups(benchmark::State& state) {
    ov::test::AppFixture fixture;
    ov::LauncherApp app = fixture.make();
    app.set_apps(std::move(ov::parse_catalog(catalog_of(static_cast<int>(state.range(0)))).value().apps));
    app.settings.sort = static_cast<ov::SortKey>(state.range(1));
    app.search = state.range(2) ? "app 1" : "";
    for (auto _ : state) {
        // Without this the first pass would leave a built list behind, and later passes would time
        // only its reuse.
        app.list_cache.built = false;  // the build itself, as after any change of its inputs
        benchmark::DoNotOptimize(ov::visible_groups(app));
    }
}
BENCHMARK(BM_VisibleGroups)
    ->ArgsProduct({{6, 1000, 10000},
                   {static_cast<long>(ov::SortKey::Suite), static_cast<long>(ov::SortKey::NameAz)},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// installed.json and settings.json with many entries: read and written whole.
ov::Installed installed_of(int apps) {
    // Each record differs in id, version, path and install time, the times being one second apart,
    // so no two entries are the same.
    ov::Installed installed;
    for (int i = 0; i < apps; ++i) {
        ov::InstalledApp& app = installed.apps["app" + std::to_string(i)];
        app.version = "1." + std::to_string(i) + ".0";
        app.installed_at = 1'800'000'000 + i;
        app.kind = "zip";
        app.path = "/home/user/.local/share/Programs/Orvane App " + std::to_string(i);
    }
    return installed;
}

ov::Settings settings_of(int entries) {
    ov::Settings settings;
    // The launch count is the index itself, so app0 has 0 launches and the last entry has entries
    // - 1.
    for (int i = 0; i < entries; ++i) settings.launches["app" + std::to_string(i)] = std::uint32_t(i);
    return settings;
}

void BM_ReadInstalled(benchmark::State& state) {
    // The input comes from the program's own writer, so the reader is timed on the form it meets
    // after a save.
    const std::string text = ov::installed_to_json(installed_of(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ov::installed_from_json(text));
}
BENCHMARK(BM_ReadInstalled)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteInstalled(benchmark::State& state) {
    const ov::Installed installed = installed_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ov::installed_to_json(installed));
}
BENCHMARK(BM_WriteInstalled)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadSettings(benchmark::State& state) {
    const std::string text = ov::settings_to_json(settings_of(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ov::settings_from_json(text));
}
BENCHMARK(BM_ReadSettings)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteSettings(benchmark::State& state) {
    const ov::Settings settings = settings_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ov::settings_to_json(settings));
}
BENCHMARK(BM_WriteSettings)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// Looks up two different texts in each pass and reports how many allocations the whole loop made.
// The counter is a total, not a rate: a single allocation per pass would show as the number of
// passes.
void BM_Translate(benchmark::State& state) {
    const long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ov::tr(true, "Installed · up to date"));
        benchmark::DoNotOptimize(ov::tr(true, "not in the table"));
    }
    // The count has been running since the program started, so what came before the loop is taken
    // off.
    state.counters["allocations"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(BM_Translate);

}  // namespace

// Counts every allocation, so a benchmark can show it makes none.
void* operator new(std::size_t size) {
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer a size of 0 with null, which would look like a lack of memory here, while
    // new must return a usable pointer even then.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC cannot see that this operator new is the one that pairs with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The form called when the size is known; free does not need it.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
