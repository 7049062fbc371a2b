// A broken catalog is shown where the user looks from the first frame: the bar under
// the title bar, the built-in apps below it. And a failure toast is shown whole.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <variant>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "platform/files.h"
#include "support/app_fixture.h"
#include "views/views.h"

namespace ov {
namespace {

namespace text = test::screen_text;

constexpr float kWidth = 1440, kHeight = 748;
constexpr ui::Rect kListArea{0, 48, kWidth, kHeight - 34};

class CatalogErrorBar : public ::testing::Test {
protected:
    void write_catalog(std::string_view toml) {
        ASSERT_TRUE(platform::create_dirs(fx.roaming()));
        ASSERT_TRUE(platform::write_file(fx.roaming() / "catalog.toml", toml));
    }

    test::AppFixture fx;
    test::Harness h{kWidth, kHeight};
};

TEST_F(CatalogErrorBar, ABrokenCatalogIsShownFromTheFirstFrameUntilItIsFixed) {
    // A value missing on line 3.
    write_catalog("[[apps]]\nid = \"mine\"\nname = \n");
    LauncherApp app = fx.make();
    ASSERT_TRUE(app.catalog_error);
    EXPECT_NE(app.catalog_error->find("(line 3, column 8)"), std::string::npos) << *app.catalog_error;
    const auto draw = [&] { draw_list_area(app, kListArea); };

    h.frame(draw);
    EXPECT_TRUE(text::shown("The catalog couldn't be read: " + *app.catalog_error));
    EXPECT_TRUE(text::shown(platform::path_to_utf8(fx.roaming() / "catalog.toml")));
    EXPECT_TRUE(text::shown("Showing the built-in apps. Fix the file, then check for updates."));
    // The built-in apps are listed below the bar.
    const auto bar_text = text::find("Showing the built-in apps.");
    const auto app_name = text::find(app.apps().front().name);
    ASSERT_FALSE(bar_text.empty());
    ASSERT_FALSE(app_name.empty());
    EXPECT_GT(app_name.front().top, bar_text.front().bottom);

    // The button opens the file.
    const auto button = text::find("OPEN CATALOG FILE");
    ASSERT_EQ(button.size(), 1u);
    h.click(ui::center(button[0]), draw);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::OpenCatalog>(app.actions[0]));
    app.actions.clear();

    app.spanish = true;
    h.frame(draw);
    // The reader's detail is in Spanish too.
    EXPECT_TRUE(
        text::shown("No se pudo leer el catálogo: Error al leer un par clave-valor: se esperaba un valor, "
                    "pero hay '\\n' (línea 3, columna 8)"));
    EXPECT_TRUE(text::shown("Se muestran las aplicaciones integradas."));
    EXPECT_TRUE(text::shown("ABRIR EL ARCHIVO DEL CATÁLOGO"));

    // Fixed and checked: the user's apps, and no bar.
    write_catalog("[[apps]]\nid = \"mine\"\nname = \"Mine\"\n");
    app.check_now();
    EXPECT_FALSE(app.catalog_error);
    h.frame(draw);
    EXPECT_FALSE(text::shown("Se muestran las aplicaciones integradas."));
    EXPECT_TRUE(text::shown("Mine"));
}

TEST_F(CatalogErrorBar, AWholeCatalogDrawsNoBar) {
    LauncherApp app = fx.make();
    ASSERT_FALSE(app.catalog_error);
    h.frame([&] { draw_list_area(app, kListArea); });
    EXPECT_FALSE(text::shown("Showing the built-in apps."));
    EXPECT_FALSE(text::shown("OPEN CATALOG FILE"));
}

TEST(FailureToast, IsShownWholeAboveTheToastsBeforeIt) {
    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    app.toasts.clear();
    app.toast("Orvane Heron was opened");
    const std::string folder = "/home/someone/.local/share/Programs/Orvane Heron With A Long Name";
    const std::string failure = "Install failed: cannot write to " + folder +
                                "; free some space or check its permissions, then try again (Permission denied)";
    app.toast(failure);
    h.frame([&] { draw_toasts(app, {0, 0, kWidth, kHeight}); });
    const auto tail = text::find("then try again (Permission denied)");
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_TRUE(text::shown(failure));
    // The older toast sits wholly above the newer, taller one.
    const auto older = text::find("Orvane Heron was opened");
    const auto newer = text::find("Install failed:");
    ASSERT_EQ(older.size(), 1u);
    ASSERT_EQ(newer.size(), 1u);
    EXPECT_LT(older[0].bottom, newer[0].top);
    EXPECT_LT(tail[0].bottom, kHeight - 34);  // clear of the footer
}

// A damaged settings or installed-apps file is told once, whole, in the user's language.
TEST(FailureToast, DamagedFilesAreToldWholeInSpanish) {
    test::AppFixture fx;
    ASSERT_TRUE(platform::create_dirs(fx.roaming()).ok());
    ASSERT_TRUE(platform::create_dirs(fx.local()).ok());
    ASSERT_TRUE(platform::write_file(fx.roaming() / "settings.json", "{\"language\": \"Spanish\", \"theme\": 5}").ok());
    ASSERT_TRUE(platform::write_file(fx.local() / "installed.json", "{\"apps\": {\"heron\": 1,}}").ok());
    LauncherApp app = fx.make();
    ASSERT_EQ(app.toasts.size(), 2u);
    test::Harness h{kWidth, kHeight};
    h.frame([&] { draw_toasts(app, {0, 0, kWidth, kHeight}); });
    for (const Toast& toast : app.toasts) {
        EXPECT_TRUE(toast.text.find("no se pudo leer entero") != std::string::npos) << toast.text;
        EXPECT_TRUE(text::shown(toast.text)) << toast.text;
    }
}

}  // namespace
}  // namespace ov
