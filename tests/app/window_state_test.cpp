// What the window remembers, read back from window.json: only values the window accepts are
// taken, and a broken, foreign or oversized file leaves the defaults.
#include <gtest/gtest.h>

#include <string>

#include "app/desktop_window.h"
#include "engine/storage/file_io.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::app {
namespace {

TEST(WindowState, SavedStateComesBackAndUnusableValuesAreNotTaken) {
    testing::TempDataDirectory data;
    EXPECT_EQ(WindowState::Load().width, 0) << "nothing remembered yet";

    WindowState saved;
    saved.width = 900;
    saved.height = 500;
    saved.fullScreen = true;
    saved.zoom = 1.3;
    std::string error;
    ASSERT_TRUE(saved.Save(&error)) << error;
    const WindowState loaded = WindowState::Load();
    EXPECT_EQ((std::pair{loaded.width, loaded.height}), (std::pair{900, 500}));
    EXPECT_TRUE(loaded.fullScreen);
    EXPECT_DOUBLE_EQ(loaded.zoom, 1.3);

    struct Case {
        std::string text;
        int width;
        double zoom;
    };
    for (const Case& c :
         {Case{R"({"width": 8193, "height": 500, "zoom": 1.1})", 0, 1.1},
          Case{R"({"width": 900, "height": 8, "zoom": 9})", 0, 1},
          Case{R"({"width": 1e30, "height": "500"})", 0, 1}, Case{"not json", 0, 1},
          Case{R"({"width": 900, "height": 500})" + std::string(5000, ' '), 0, 1}}) {
        SCOPED_TRACE(c.text.substr(0, 60));
        engine::WriteFileAtomically(WindowState::File(), c.text);
        const WindowState state = WindowState::Load();
        EXPECT_EQ(state.width, c.width);
        EXPECT_EQ(state.height, c.width);
        EXPECT_DOUBLE_EQ(state.zoom, c.zoom);
    }
}

}  // namespace
}  // namespace orvana::app
