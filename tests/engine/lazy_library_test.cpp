// Libraries opened on first use: entry points found by name, and a missing library or entry
// point reported instead of stopping the program.
#include "engine/core/lazy_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LazyLibraryTest, FindsEntryPointsAndSaysWhatIsMissing) {
    const engine::LazyLibrary math({"libm.so.6"}, "sums");
    EXPECT_TRUE(math.Loaded());
    EXPECT_NE(math.Find("cos"), nullptr);
    EXPECT_EQ(math.Find("no_such_entry_point"), nullptr);

    const engine::LazyLibrary missing({"libm.so.6", "liborvana-absent.so.1"}, "sums");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.Error().find("liborvana-absent.so.1"), std::string::npos) << missing.Error();
    EXPECT_EQ(missing.Find("cos"), nullptr) << "nothing is found once one library is missing";
}

}  // namespace
