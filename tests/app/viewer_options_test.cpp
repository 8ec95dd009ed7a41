// Command-line options: the back end shorthand, preference assignments and usage errors.
#include "app/viewer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orvana::app {
namespace {

// Builds the argument array a main function would get, with the program name in front. The name
// must be inserted before the pointers are taken: they point into the strings of words, and an
// insertion moves those strings.
ParsedOptions Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "orvana-viewer");
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    return ParseViewerOptions(static_cast<int>(argv.size()), argv.data());
}

// The shorthand fills in the base addresses that were not given and adds "functions/" or "auth/"
// to the back end's address. The explicit storage address wins over it and gains the closing slash
// it was given without.
TEST(ViewerOptions, BackendShorthandSetsEveryBaseUnlessOneIsGiven) {
    auto parsed = Parse({"--headless", "--backend", "http://127.0.0.1:9000", "--storage-url",
                         "http://cdn.example/bucket", "--fps", "30", "--max-seconds", "5"});
    ASSERT_FALSE(parsed.stop) << parsed.message;
    const auto& o = parsed.options;
    EXPECT_EQ(o.functions_url, "http://127.0.0.1:9000/functions/");
    EXPECT_EQ(o.video_functions_url, "http://127.0.0.1:9000/functions/");
    EXPECT_EQ(o.auth_url, "http://127.0.0.1:9000/auth/");
    EXPECT_EQ(o.storage_url, "http://cdn.example/bucket/");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.max_seconds, 5.0);
}

TEST(ViewerOptions, APreviewNamesItsFolderAndLessonAndServesItself) {
    auto parsed = Parse({"--preview", "lesson", "guru/Kubus Biru", "--mode", "headset"});
    ASSERT_FALSE(parsed.stop) << parsed.message;
    EXPECT_EQ(parsed.options.preview_data, "lesson");
    EXPECT_EQ(parsed.options.preview_scene, "guru/Kubus Biru");
    EXPECT_EQ(parsed.options.preview_mode, "headset");
    EXPECT_EQ(Parse({"--preview", "lesson", "guru/Kubus"}).options.preview_mode, "touch");
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--preview", "lesson"},
             {"--preview", "lesson", "Kubus"},
             {"--preview", "lesson", "guru/"},
             {"--preview", "lesson", "guru/Kubus", "--backend", "http://127.0.0.1:9000"},
             {"--preview", "lesson", "guru/Kubus", "--screen", "Gallery"},
             {"--preview", "lesson", "guru/Kubus", "--mode", "window"},
             {"--mode", "touch"},
         }) {
        auto refused = Parse(words);
        EXPECT_TRUE(refused.stop) << words.back();
        EXPECT_EQ(refused.exit_code, kExitUsage) << words.back();
        EXPECT_FALSE(refused.message.empty());
    }
}

// The words give string, int, float, string, and the result is string, string, int, float: grouped
// by type, with the given order kept inside a group.
TEST(ViewerOptions, PreferencesKeepTheirTypeAndOrder) {
    auto parsed = Parse({"--pref", "CurrentSceneName=Sistem Tata Surya", "--pref-int",
                         "IsLoggedIn=1", "--pref-float", "Volume=0.5", "--pref", "Empty="});
    ASSERT_FALSE(parsed.stop) << parsed.message;
    const auto& prefs = parsed.options.prefs;
    // Four entries show that "Empty=" is accepted as an assignment; a key without an equals sign
    // is a usage error, as the next test checks.
    ASSERT_EQ(prefs.size(), 4u);
    EXPECT_EQ(prefs[0].value, "Sistem Tata Surya");
    EXPECT_EQ(prefs[1].type, PrefAssignment::Type::String) << "string preferences come first";
    EXPECT_EQ(prefs[1].key, "Empty");
    EXPECT_EQ(prefs[2].type, PrefAssignment::Type::Int);
    EXPECT_EQ(prefs[3].type, PrefAssignment::Type::Float);
}

TEST(ViewerOptions, UsageErrorsStopWithStatusTwoAndHelpWithZero) {
    // In turn: an unknown option, an assignment without "=", a word where an integer is due, an
    // integer beyond the 32-bit maximum of 2147483647, and a frame rate of zero, which would leave
    // a frame without a length.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--bogus"},
             {"--pref", "novalue"},
             {"--pref-int", "IsLoggedIn=yes"},
             {"--pref-int", "IsLoggedIn=99999999999"},
             {"--fps", "0"},
         }) {
        auto parsed = Parse(words);
        EXPECT_TRUE(parsed.stop) << words[0];
        EXPECT_EQ(parsed.exit_code, kExitUsage) << words[0];
    }
    auto help = Parse({"--help"});
    EXPECT_TRUE(help.stop);
    // Help sets stop just as an error does, so a caller must take the exit code to tell them
    // apart.
    EXPECT_EQ(help.exit_code, kExitDone);
    EXPECT_NE(help.message.find("--script"), std::string::npos);
}

TEST(ViewerOptions, NonFiniteNumbersAndDirectoriesAsFilesAreRefusedClearly) {
    // The file options are checked against the file system during parsing, so the test needs a
    // directory that really exists.
    testsupport::TempDir dir;
    const std::string folder = dir.Path().string();
    struct Case {
        std::vector<std::string> words;
        // A part of the message is enough here, so the text around it may change without breaking
        // the case.
        std::string message_part;
    };
    for (const Case& c : std::vector<Case>{
             {{"--max-seconds", "nan"}, "nan is not a finite number"},
             {{"--max-seconds", "inf"}, "inf is not a finite number"},
             {{"--max-seconds", "-1"}, "--max-seconds"},
             {{"--pref-float", "Volume=nan"}, "not a finite number in 'Volume=nan'"},
             {{"--pref-float", "Volume=-inf"}, "not a finite number"},
             {{"--script", folder}, folder + " is a directory, not a file"},
             {{"--config", folder}, "is a directory"},
             {{"--events", folder}, "is a directory"},
         }) {
        auto parsed = Parse(c.words);
        EXPECT_TRUE(parsed.stop) << c.words[1];
        EXPECT_EQ(parsed.exit_code, kExitUsage) << c.words[1];
        EXPECT_NE(parsed.message.find(c.message_part), std::string::npos)
            << c.words[1] << " -> " << parsed.message;
    }
    // A lone "-" is accepted for the script and for the events and is not refused as a path, and a
    // number may be written with an exponent.
    EXPECT_FALSE(Parse({"--script", "-", "--events", "-", "--max-seconds", "1e3"}).stop);
}

TEST(ViewerOptions, WindowSizeAndScreenshotNeedTheWindow) {
    auto parsed = Parse({"--window-size", "320x180", "--screenshot", "shot.png", "--fixed-step"});
    ASSERT_FALSE(parsed.stop) << parsed.message;
    EXPECT_EQ(parsed.options.window_width, 320);
    EXPECT_EQ(parsed.options.window_height, 180);
    EXPECT_EQ(parsed.options.screenshot_file, "shot.png");
    EXPECT_TRUE(parsed.options.fixed_step);
    // Refused are a missing height, a trailing "x", a window too small, one too large, and a
    // screenshot combined with --headless. The first list spells out its type because the loop
    // cannot deduce an element type from bare braces.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--window-size", "320"},
                                                  {"--window-size", "320x180x"},
                                                  {"--window-size", "8x8"},
                                                  {"--window-size", "99999x100"},
                                                  {"--headless", "--screenshot", "shot.png"}}) {
        auto refused = Parse(words);
        EXPECT_TRUE(refused.stop) << words.back();
        EXPECT_EQ(refused.exit_code, kExitUsage) << words.back();
    }
}

}  // namespace
}  // namespace orvana::app
