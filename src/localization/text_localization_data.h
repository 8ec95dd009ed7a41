// Languages, translation tables and their lookup. The English text is the key: a table is an
// ordered list of (source, translation) pairs, and a text without an entry stays in English.
// Tables are data files, <data directory>/<language name in lower case>.json, each a JSON list
// of {"SourceText": ..., "TranslatedText": ...}.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/records/json_serializable.h"

namespace orvana {

enum class Language : int { English = 0, Indonesian = 1 };

// Every language, in declaration order (the language panel makes one button each).
inline constexpr std::array<Language, 2> kLanguages = {Language::English, Language::Indonesian};

// "English" or "Indonesian", as stored under the "LanguageSetting" preference.
std::string_view LanguageName(Language language);
// The language of a stored name, ignoring letter case; none for any other text.
std::optional<Language> ParseLanguage(std::string_view name);
// "english" or "indonesian": the name in lower case, as file names and the object name
// translation use it.
std::string LowerCaseLanguageName(Language language);

// One entry of a translation table.
struct TextData : JSONSerializeable<TextData> {
    std::string SourceText;
    std::string TranslatedText;
    static constexpr auto Fields() {
        return std::make_tuple(Field("SourceText", &TextData::SourceText),
                               Field("TranslatedText", &TextData::TranslatedText));
    }
    bool operator==(const TextData&) const = default;
};

// The translation table of one language.
struct TextLocalizationData {
    Language language = Language::English;
    std::vector<TextData> data;

    // True when some entry's source equals content exactly.
    bool HasBaseText(std::string_view content) const;
    // The translation of the first entry whose source equals `source` exactly (case-sensitive);
    // `source` unchanged when there is none.
    std::string GetTranslatedText(std::string_view source) const;
};

// The lookup against the table in use; every text is unchanged while no table is in use.
std::string GetTranslatedText(const TextLocalizationData* table, std::string_view source);

// Replaces every occurrence of a placeholder such as "[score]"; templates are translated first
// and filled afterwards, so translations keep their placeholders.
std::string FillPlaceholder(std::string text, std::string_view placeholder, std::string_view value);

// "english.json", "indonesian.json".
std::string TranslationFileName(Language language);
// The table of one language from its data file; none (and an engine log warning) when the file
// is missing or is not a list of entries.
std::optional<TextLocalizationData> LoadTranslationTable(const std::filesystem::path& directory,
                                                         Language language);
// Every language whose table loads, in language order.
std::vector<TextLocalizationData> LoadTranslationTables(const std::filesystem::path& directory);

// Captions written into the screens' compositions that are translated as well: the caption of
// the loading animation, the two speed warnings of the network display, the object context
// menu's controls and the ground menu's items.
struct ComposedCaption {
    static constexpr std::string_view PickUp = "Pick Up";
    static constexpr std::string_view Explode = "Explode";
    static constexpr std::string_view PlayAnimation = "Play Animation";
    static constexpr std::string_view Close = "Close";
    static constexpr std::string_view Menu = "Menu";
    static constexpr std::string_view Back = "Back";
    static constexpr std::string_view Gallery = "Gallery";
    static constexpr std::string_view HeadsetMode = "VR Mode";
    static constexpr std::string_view Assessment = "Assessment";
    static constexpr std::string_view Share = "Share";
    static constexpr std::string_view Loading = "Loading";
    static constexpr std::string_view LowSpeedWarning = "Your internet connection is slow";
    static constexpr std::string_view UnstableSpeedWarning = "Your internet connection is unstable";
    static constexpr std::string_view ExitApplication = "Exit";  // the ground menu's quit item
    // The sign-in screen's mode tiles, device buttons and controller instruction pages.
    static constexpr std::string_view GyroMode = "Gyro Mode";
    static constexpr std::string_view TouchMode = "Touch Mode";
    static constexpr std::string_view BluetoothController = "Bluetooth Controller";
    static constexpr std::string_view CheckMotionSensors = "Check Motion Sensors";
    static constexpr std::string_view Next = "Next";
    static constexpr std::string_view BluetoothPage1 =
        "Switch on your Bluetooth controller and put it in pairing mode";
    static constexpr std::string_view BluetoothPage2 =
        "Once paired, its main button clicks what you look at in the headset";
    static constexpr std::string_view BluetoothPage3 =
        "Press Next again to open the Bluetooth settings and pair the controller";
    // The sign-in screen's and the gallery's account buttons.
    static constexpr std::string_view SignIn = "Sign In";
    static constexpr std::string_view SignOut = "Sign Out";
    static constexpr std::string_view Retry = "Retry";
    static constexpr std::string_view Offline = "Offline";
    static constexpr std::string_view Refresh = "Refresh";
    // The language choice.
    static constexpr std::string_view Language = "Language";
    static constexpr std::string_view ChooseLanguage = "Choose your language";
    static constexpr std::string_view Confirm = "Confirm";
    // The sign-in screen's panels.
    static constexpr std::string_view Connecting = "Connecting to Orvana Lab...";
    static constexpr std::string_view SignInHeading = "Sign in with your Google account";
    static constexpr std::string_view SignInPoint1 =
        "Join your teacher's classes with a class code";
    static constexpr std::string_view SignInPoint2 = "Open the lessons of your classes";
    static constexpr std::string_view SignInPoint3 =
        "Keep lessons on this device to use them offline";
    static constexpr std::string_view BrowserWait = "Continue in your browser";
    static constexpr std::string_view BrowserWaitHint =
        "Choose your Google account in the browser window that opened, then come back here.";
    static constexpr std::string_view Cancel = "Cancel";
    static constexpr std::string_view SigningIn = "Signing in...";
    static constexpr std::string_view OfflineHint =
        "Try again, or continue offline with the lessons saved on this device.";
    static constexpr std::string_view LoginFailed = "Login Failed";
    static constexpr std::string_view LoginCancelled = "Login Cancelled";
    static constexpr std::string_view NoInternet = "No Internet Connection";
    static constexpr std::string_view UnderMaintenance = "Orvana Lab is under maintenance";
    static constexpr std::string_view ChooseMode = "Choose how you will view the lessons";
    static constexpr std::string_view OfflineLessons = "Lessons saved on this device";
    static constexpr std::string_view HeadsetModeHint =
        "Put your phone in a headset and look around";
    static constexpr std::string_view GyroModeHint = "Move your phone to look around";
    static constexpr std::string_view TouchModeHint = "Drag with your finger to look around";
    static constexpr std::string_view IntoTheHeadset = "Put your phone into the headset";
    static constexpr std::string_view TurnThePhone = "Turn your phone sideways";
    static constexpr std::string_view TurnThePhoneHint =
        "The gallery opens once the phone is turned.";
};

// The gallery's composed captions, translated like the ones above: its tabs and headings, the
// join panel and its pad, the page indicator, the scene preview and its viewing modes, the
// empty lists, the notices and the session's panels.
struct GalleryCaption {
    static constexpr std::string_view Classrooms = "Classrooms";
    static constexpr std::string_view DemoScenes = "Demo Scenes";
    static constexpr std::string_view MyScenes = "My Scenes";
    static constexpr std::string_view SharedScene = "Shared Scene";
    static constexpr std::string_view Scenes = "Scenes";
    static constexpr std::string_view JoinAClassroom = "Join a classroom";
    static constexpr std::string_view TypeTheCode = "Type the code your teacher gave you";
    static constexpr std::string_view Join = "Join";
    static constexpr std::string_view Delete = "Delete";
    static constexpr std::string_view First = "First";
    static constexpr std::string_view Previous = "Previous";
    static constexpr std::string_view Last = "Last";
    static constexpr std::string_view GoToPage = "Go to page";
    static constexpr std::string_view Go = "Go";
    static constexpr std::string_view Ok = "OK";
    static constexpr std::string_view Yes = "Yes";
    static constexpr std::string_view No = "No";
    static constexpr std::string_view Enter = "Enter";
    static constexpr std::string_view ChooseHowToView = "Choose how to view";
    static constexpr std::string_view Headset = "Headset";
    static constexpr std::string_view HeadsetHint = "In a phone headset";
    static constexpr std::string_view Gyroscope = "Gyroscope";
    static constexpr std::string_view GyroscopeHint = "Move the phone to look around";
    static constexpr std::string_view Touch = "Touch";
    static constexpr std::string_view TouchHint = "Drag to look around";
    static constexpr std::string_view OpensWhenSideways =
        "The lesson opens once the phone is held sideways";
    static constexpr std::string_view NoClassroomsYet = "You have not joined a classroom yet";
    static constexpr std::string_view NoScenesInClassroom = "This classroom has no scenes yet";
    static constexpr std::string_view NoOwnScenes = "You have no scenes of your own yet";
    static constexpr std::string_view NoDemoScenes = "No demo scenes right now";
    static constexpr std::string_view NoSharedScene = "No shared scene yet";
    static constexpr std::string_view Joined = "You have joined the classroom";
    static constexpr std::string_view JoinNeedsConnection =
        "Joining a classroom needs a connection";
    static constexpr std::string_view SceneStillLoading = "The scene is still loading";
    static constexpr std::string_view LeaveClassroom = "Leave Classroom";
    static constexpr std::string_view SwipeHint = "Drag the tiles sideways to turn the pages";
    static constexpr std::string_view SessionExpired = "Session expired";
    static constexpr std::string_view SessionExpiredText =
        "Your session has expired. Please sign in again.";
    static constexpr std::string_view SignInAgain = "Sign In Again";
    static constexpr std::string_view CheckConnection = "Check your connection, then try again";
};

}  // namespace orvana
