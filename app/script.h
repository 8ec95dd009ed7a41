// The headless driver's script language: one command a line, "#" starts a comment. Parsing
// checks every line up front, so a typo fails the run before any frame runs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvana::app {

struct Command {
    enum class Kind {
        Open,        // open SCREEN
        Frames,      // frames N
        Wait,        // wait SECONDS
        Until,       // until TYPE [TEXT] [within SECONDS]
        Expect,      // expect TYPE [TEXT]
        ExpectNot,   // expect-not TYPE [TEXT]
        Press,       // press LABEL
        PrefSet,     // pref set KEY VALUE
        PrefInt,     // pref int KEY N
        PrefFloat,   // pref float KEY X
        PrefDelete,  // pref delete KEY
        PrefGet,     // pref get KEY
        Gaze,        // gaze TARGET
        Tap,
        AppButton,  // the headset controller's app button
        Key,        // key NAME
        Click,      // click NAME
        Dump,       // dump NAME
        Layout,     // layout FILE: the shown UI and its layout faults, per view
        Pause,
        Resume,
        Quit,
        SignIn,   // signin USER | signin cancel
        TapTile,  // tap-tile CAPTION
        Swipe,    // swipe left|right [PANEL]
        Keypad,   // keypad DIGITS
        Confirm,
        VideoToggle,  // video-toggle ID|360
        VideoBar,     // video-bar ID|360 FRACTION [hold SECONDS]
        VideoClose,   // video-close
        Tilt,         // tilt landscape|portrait|X Y Z: the phone's acceleration from now on
        Quiz,         // quiz answer N [N...] | quiz next | quiz prev | quiz finish
        // window-event mouse-move X Y | mouse-down | mouse-up: a raw event into the window's own
        // event queue (window pixels from the top-left), as the desktop would send it
        WindowEvent,
        Screenshot,  // screenshot FILE: (window) the frame as the window draws it, as a PNG
    };
    Kind kind = Kind::Frames;
    int line = 0;
    std::string text;    // the line as written, for messages
    std::string name;    // screen, event type, label, key, target, pref key
    std::string value;   // event text filter, pref value
    double number = 0;   // frames, seconds, int or float value
    double within = 60;  // until: limit in simulated seconds
};

struct ParsedScript {
    std::vector<Command> commands;
    std::string error;  // "line N: ..." when parsing failed
    bool Ok() const { return error.empty(); }
};

ParsedScript ParseScript(std::string_view source);

// The acceleration a tilt names: "landscape" (-1, 0, 0), "portrait" (0, -1, 0) or "X Y Z" (each
// within +-100); none for anything else.
std::optional<std::array<float, 3>> TiltAcceleration(std::string_view tilt);

// Splits a line into words; a word may be written in double quotes (with \" and \\ escapes).
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

}  // namespace orvana::app
