// The driver's script language: every command form, comments, quoting and errors by line.
#include "app/script.h"

#include <gtest/gtest.h>

#include "app/event_stream.h"

namespace orvana::app {
namespace {

using Kind = Command::Kind;

// One script covers the command forms, and the checks below address its commands by index, so a
// line inserted in the middle shifts the indices after it.
TEST(Script, ParsesEveryCommandForm) {
    auto parsed = ParseScript(R"(# a comment
open SceneLoader
frames 10
wait 2.5
until dialog "Network Error" within 5
until load-finished
expect screen Gallery
expect-not request
press Retry Login
pref set CurrentSceneName "Sistem Tata Surya"
pref int IsLoggedIn 1
pref float Volume 0.5
pref delete UserID
pref get ShouldLogout
gaze interaction:3
tap
key escape
click Canvas/Panel/Button
pause
resume
app-button
quit
)");
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    // The script has 22 lines, but the comment on the first yields no command. The ASSERT keeps
    // the reads up to c[20] within the list.
    ASSERT_EQ(parsed.commands.size(), 21u);
    const auto& c = parsed.commands;
    EXPECT_EQ(c[0].kind, Kind::Open);
    EXPECT_EQ(c[0].name, "SceneLoader");
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].number, 10);
    EXPECT_EQ(c[2].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(c[2].number, 2.5);
    EXPECT_EQ(c[3].kind, Kind::Until);
    EXPECT_EQ(c[3].name, "dialog");
    // The quotes are removed, and the trailing "within 5" goes into its own field instead of the
    // text to match.
    EXPECT_EQ(c[3].value, "Network Error");
    EXPECT_DOUBLE_EQ(c[3].within, 5);
    EXPECT_DOUBLE_EQ(c[4].within, 60) << "default limit";
    EXPECT_EQ(c[6].kind, Kind::ExpectNot);
    EXPECT_EQ(c[7].name, "Retry Login") << "a label may have blanks without quotes";
    EXPECT_EQ(c[8].kind, Kind::PrefSet);
    EXPECT_EQ(c[8].value, "Sistem Tata Surya");
    EXPECT_EQ(c[9].kind, Kind::PrefInt);
    EXPECT_EQ(c[10].kind, Kind::PrefFloat);
    EXPECT_EQ(c[11].kind, Kind::PrefDelete);
    EXPECT_EQ(c[12].kind, Kind::PrefGet);
    // The parser keeps the target as one text and does not split it at the colon.
    EXPECT_EQ(c[13].name, "interaction:3");
    EXPECT_EQ(c[14].kind, Kind::Tap);
    EXPECT_EQ(c[16].name, "Canvas/Panel/Button");
    EXPECT_EQ(c[19].kind, Kind::AppButton);
    EXPECT_EQ(c[20].kind, Kind::Quit);
}

TEST(Script, ReportsTheFirstBadLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    for (const Case& c : {
             Case{"frames ten", "line 1: not a number 'ten': frames ten"},
             Case{"open A\njump", "line 2: unknown command 'jump': jump"},
             Case{"open", "line 1: missing argument: open"},
             Case{"pref set Key", "line 1: missing argument: pref set Key"},
             Case{"pref swap A B", "line 1: unknown pref operation 'swap': pref swap A B"},
             Case{"press \"Okay", "line 1: unterminated quote: press \"Okay"},
             Case{"wait -1", "line 1: negative count: wait -1"},
         }) {
        EXPECT_EQ(ParseScript(c.source).error, c.error) << c.source;
    }
}

TEST(Script, TiltNamesTheAccelerationItHolds) {
    // A tilt command stores its argument as text in name; TiltAcceleration turns that text into
    // three numbers, whether it is a named pose or the numbers themselves.
    auto parsed = ParseScript("tilt landscape\ntilt 0.5 -0.1 0\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    EXPECT_EQ(parsed.commands[0].kind, Kind::Tilt);
    EXPECT_EQ(TiltAcceleration(parsed.commands[0].name), (std::array<float, 3>{-1, 0, 0}));
    EXPECT_EQ(TiltAcceleration(parsed.commands[1].name), (std::array<float, 3>{0.5f, -0.1f, 0}));
    EXPECT_EQ(TiltAcceleration("portrait"), (std::array<float, 3>{0, -1, 0}));
    // Refused while parsing, before anything runs: an unknown pose, two numbers instead of three,
    // a value that is not a number, and 1e9, which is finite but too large.
    for (const char* bad : {"sideways", "1 2", "1 2 nan", "0 0 1e9"})
        EXPECT_FALSE(ParseScript(std::string("tilt ") + bad).Ok()) << bad;
}

TEST(EventStream, EventsCarryTimeAndFrameAndAreFoundByTypeAndText) {
    // Without an output the stream still keeps its lines in memory, which is what Lines and Find
    // read.
    EventStream stream(nullptr, EventStream::Format::JsonLines);
    double t = 0.5;
    stream.SetTimeSource([&] { return t; }, [] { return 30LL; });
    stream.Emit({{"type", "screen"}, {"name", "Gallery"}});
    stream.Emit({{"type", "dialog"}, {"message", "Network Error"}, {"buttons", {"Okay"}}});
    // Time and frame come first, then the fields in the order they were given to Emit.
    EXPECT_EQ(stream.Lines()[0], R"({"t":0.5,"frame":30,"type":"screen","name":"Gallery"})");
    // The result is the event's index, here 1 for the second event. The optional third argument is
    // the index to start from, so a search that begins after the matching event gives -1.
    EXPECT_EQ(stream.Find("dialog", "Network"), 1);
    EXPECT_EQ(stream.Find("dialog", "Okay", 2), -1);
    EXPECT_EQ(stream.Find("screen", ""), 0);
    EXPECT_EQ(stream.Find("screen", "Gallery", 1), -1);
}

}  // namespace
}  // namespace orvana::app
