// The translation tables shipped in data/localization and the lookup over them: completeness of
// the Indonesian table, kept placeholders, exact first-match lookup and template filling.
#include "src/localization/text_localization_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

namespace orvana {
namespace {

// The macro is joined to the literal when the code is compiled, so it has to be a string literal
// itself. The tests read the tables in the source tree, which means that an edit to a table is
// checked directly.
const std::filesystem::path kDataDirectory = ORVANA_SOURCE_DIR "/data/localization";

// Every text the program passes for translation, and the composed captions.
const std::vector<std::string>& SourceTexts() {
    // Built on the first call and shared by the tests. The Indonesian table is checked against
    // this list in both directions, so a new caption needs a line here and an entry there, and a
    // removed one must leave both. Each text may be listed only once. Spaces and line breaks are
    // part of the key: "Load Image : " ends in a space, and "Welcome " and "Welcome" are two
    // separate texts.
    static const std::vector<std::string> texts = {
        "Load Quiz",
        "Setting up scene",
        "Setup",
        "Load Image : ",
        "Load Audio : ",
        "Load Video : ",
        "Replacing Old Cache : ",
        "Verifying Image Cache",
        "Verifying Audio Cache",
        "Verifying Video Cache",
        "Server Connection Timeout",
        "Error communicating with server.",
        "Server currently under maintenance.",
        "Hello, ",
        "Welcome ",
        "Welcome",
        "No Network found \nPlease Check your Internet Connection",
        "Checking motion sensors",
        "All sensors are working",
        "Some sensors are missing",
        "Joining Classroom...",
        "Registering Classroom...",
        "Exit Classroom...",
        "Are you sure you want to join [name] class ?",
        "You have left the [name]",
        "Go to [name] ?",
        "Target scene is not downloaded : [name]",
        "[page] of [pageCount]",
        "Only page 1 to [pageCount] are available",
        "Time: ",
        "Time: 0",
        "Time is up.\nYour score : [score]",
        "Quiz finished !!\nYour score : [score]",
        "Error : No Question available, please check your quiz data or internet connection and "
        "try again again.",
        "Error : No Question Data available, please check your quiz data or internet connection "
        "and try again again",
        std::string(ComposedCaption::PickUp),
        std::string(ComposedCaption::Explode),
        std::string(ComposedCaption::PlayAnimation),
        std::string(ComposedCaption::Close),
        std::string(ComposedCaption::Menu),
        std::string(ComposedCaption::Back),
        std::string(ComposedCaption::Gallery),
        std::string(ComposedCaption::HeadsetMode),
        std::string(ComposedCaption::Assessment),
        std::string(ComposedCaption::Share),
        std::string(ComposedCaption::Loading),
        std::string(ComposedCaption::LowSpeedWarning),
        std::string(ComposedCaption::UnstableSpeedWarning),
        std::string(ComposedCaption::ExitApplication),
        std::string(ComposedCaption::GyroMode),
        std::string(ComposedCaption::TouchMode),
        std::string(ComposedCaption::BluetoothController),
        std::string(ComposedCaption::CheckMotionSensors),
        std::string(ComposedCaption::Next),
        std::string(ComposedCaption::BluetoothPage1),
        std::string(ComposedCaption::BluetoothPage2),
        std::string(ComposedCaption::BluetoothPage3),
        std::string(ComposedCaption::SignIn),
        std::string(ComposedCaption::SignOut),
        std::string(ComposedCaption::Retry),
        std::string(ComposedCaption::Offline),
        std::string(ComposedCaption::Refresh),
        std::string(GalleryCaption::Classrooms),
        std::string(GalleryCaption::DemoScenes),
        std::string(GalleryCaption::MyScenes),
        std::string(GalleryCaption::SharedScene),
        std::string(GalleryCaption::Scenes),
        std::string(GalleryCaption::JoinAClassroom),
        std::string(GalleryCaption::TypeTheCode),
        std::string(GalleryCaption::Join),
        std::string(GalleryCaption::Delete),
        std::string(GalleryCaption::First),
        std::string(GalleryCaption::Previous),
        std::string(GalleryCaption::Last),
        std::string(GalleryCaption::GoToPage),
        std::string(GalleryCaption::Go),
        std::string(GalleryCaption::Ok),
        std::string(GalleryCaption::Yes),
        std::string(GalleryCaption::No),
        std::string(GalleryCaption::Enter),
        std::string(GalleryCaption::ChooseHowToView),
        std::string(GalleryCaption::Headset),
        std::string(GalleryCaption::HeadsetHint),
        std::string(GalleryCaption::Gyroscope),
        std::string(GalleryCaption::GyroscopeHint),
        std::string(GalleryCaption::Touch),
        std::string(GalleryCaption::TouchHint),
        std::string(GalleryCaption::OpensWhenSideways),
        std::string(GalleryCaption::NoClassroomsYet),
        std::string(GalleryCaption::NoScenesInClassroom),
        std::string(GalleryCaption::NoOwnScenes),
        std::string(GalleryCaption::NoDemoScenes),
        std::string(GalleryCaption::NoSharedScene),
        std::string(GalleryCaption::Joined),
        std::string(GalleryCaption::JoinNeedsConnection),
        std::string(GalleryCaption::SceneStillLoading),
        std::string(GalleryCaption::LeaveClassroom),
        std::string(GalleryCaption::SwipeHint),
        std::string(GalleryCaption::SessionExpired),
        std::string(GalleryCaption::SessionExpiredText),
        std::string(GalleryCaption::SignInAgain),
        std::string(GalleryCaption::CheckConnection),
        std::string(ComposedCaption::Language),
        std::string(ComposedCaption::ChooseLanguage),
        std::string(ComposedCaption::Confirm),
        std::string(ComposedCaption::Connecting),
        std::string(ComposedCaption::SignInHeading),
        std::string(ComposedCaption::SignInPoint1),
        std::string(ComposedCaption::SignInPoint2),
        std::string(ComposedCaption::SignInPoint3),
        std::string(ComposedCaption::BrowserWait),
        std::string(ComposedCaption::BrowserWaitHint),
        std::string(ComposedCaption::Cancel),
        std::string(ComposedCaption::SigningIn),
        std::string(ComposedCaption::OfflineHint),
        std::string(ComposedCaption::LoginFailed),
        std::string(ComposedCaption::LoginCancelled),
        std::string(ComposedCaption::NoInternet),
        std::string(ComposedCaption::UnderMaintenance),
        std::string(ComposedCaption::ChooseMode),
        std::string(ComposedCaption::OfflineLessons),
        std::string(ComposedCaption::HeadsetModeHint),
        std::string(ComposedCaption::GyroModeHint),
        std::string(ComposedCaption::TouchModeHint),
        std::string(ComposedCaption::IntoTheHeadset),
        std::string(ComposedCaption::TurnThePhone),
        std::string(ComposedCaption::TurnThePhoneHint),
    };
    return texts;
}

// The placeholders of a text, sorted, and its line breaks counted as one more entry.
std::vector<std::string> Markers(const std::string& text) {
    // Matches letters in square brackets, such as [pageCount]; brackets with digits or spaces
    // inside do not count as a placeholder. Being static, the pattern is compiled only once.
    static const std::regex placeholder(R"(\[[A-Za-z]+\])");
    std::vector<std::string> found;
    // A default-constructed iterator marks the end of the matches, so a text without placeholders
    // skips the loop.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    // "Time is up.\nYour score : [score]" gives "[score]" and "newlines:1". A text without either
    // still gives "newlines:0", so the result is never empty.
    found.push_back("newlines:" + std::to_string(std::count(text.begin(), text.end(), '\n')));
    // Sorting lets a translation put its placeholders in another order. Repeats are kept, so one
    // used twice in the source must be used twice in the translation.
    std::sort(found.begin(), found.end());
    return found;
}

// Returns a value, so the fatal ASSERT macros, which return nothing, cannot be used here. A table
// that does not load is reported, and an empty one is returned in its place; the caller then fails
// on its own checks instead of reading an absent optional.
TextLocalizationData LoadOrFail(Language language) {
    std::optional<TextLocalizationData> table = LoadTranslationTable(kDataDirectory, language);
    EXPECT_TRUE(table.has_value()) << TranslationFileName(language);
    return table.value_or(TextLocalizationData{});
}

TEST(TranslationTables, IndonesianTranslatesEverySourceTextKeepingItsPlaceholders) {
    const TextLocalizationData indonesian = LoadOrFail(Language::Indonesian);
    EXPECT_EQ(indonesian.language, Language::Indonesian);
    for (const std::string& source : SourceTexts()) {
        // Checked before the lookup because a text without an entry comes back unchanged, which
        // would look like an entry that was never translated.
        ASSERT_TRUE(indonesian.HasBaseText(source)) << "no entry for \"" << source << '"';
        const std::string translated = indonesian.GetTranslatedText(source);
        EXPECT_FALSE(translated.empty()) << source;
        // A translation equal to its English source counts as a failure, so even a word that both
        // languages share needs a different wording in the table.
        EXPECT_NE(translated, source) << source;
        // Dropping [score] or a line break would leave the program with nothing to fill in or a
        // changed layout.
        EXPECT_EQ(Markers(translated), Markers(source)) << source << " -> " << translated;
    }
    // The other direction: each entry must belong to a text listed above. A count of 0 is an entry
    // for a text that is not listed, often one with a changed space or letter, and 2 means the
    // text is listed twice.
    for (const TextData& entry : indonesian.data) {
        EXPECT_EQ(std::count(SourceTexts().begin(), SourceTexts().end(), entry.SourceText), 1)
            << "entry for an unknown or repeated text: \"" << entry.SourceText << '"';
    }
}

TEST(TranslationTables, EnglishTableLoadsAndLeavesTextsInEnglish) {
    const std::vector<TextLocalizationData> tables = LoadTranslationTables(kDataDirectory);
    // Asserted because the lines below index both tables. Their order is fixed, with English first
    // and Indonesian second.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].language, Language::English);
    EXPECT_EQ(tables[1].language, Language::Indonesian);
    for (const std::string& source : SourceTexts()) {
        // Passes both for an entry that repeats its source and for no entry at all, since the
        // lookup gives back the source in either case.
        EXPECT_EQ(tables[0].GetTranslatedText(source), source);
    }
}

TEST(TranslationLookup, TemplatesAreTranslatedThenFilled) {
    const TextLocalizationData indonesian = LoadOrFail(Language::Indonesian);
    // The order matters: the lookup compares whole texts, so "Your score : 4" would find no entry.
    // The template with [score] is looked up first and the number is put in afterwards.
    const std::string text = FillPlaceholder(
        indonesian.GetTranslatedText("Time is up.\nYour score : [score]"), "[score]", "4");
    EXPECT_EQ(text, "Waktu habis.\nNilai Anda : 4");
    // Only the named placeholder is filled; [pageCount] stays for a second call.
    EXPECT_EQ(FillPlaceholder(indonesian.GetTranslatedText("[page] of [pageCount]"), "[page]", "2"),
              "2 dari [pageCount]");
    // Every occurrence is replaced, and the text put in is not searched again. A value that
    // contains the placeholder itself, here "[name]!", would otherwise be replaced over and over.
    EXPECT_EQ(FillPlaceholder("[name] and [name]", "[name]", "[name]!"), "[name]! and [name]!");
}

TEST(TranslationLookup, FirstExactEntryWinsAndMissingTextsStayInEnglish) {
    TextLocalizationData table;
    table.language = Language::Indonesian;
    // The entries are filled by index below, and that order decides which of the two "Welcome"
    // entries is found.
    table.data = {TextData{}, TextData{}, TextData{}};
    table.data[0].SourceText = "Welcome";
    table.data[0].TranslatedText = "Selamat datang";
    table.data[1].SourceText = "Welcome";
    table.data[1].TranslatedText = "second";
    table.data[2].SourceText = "Setup";
    table.data[2].TranslatedText = "";

    // Each pair is a text to look up and what must come back. A text without an entry, the empty
    // one included, comes back as it was given.
    const std::pair<const char*, const char*> cases[] = {
        {"Welcome", "Selamat datang"},  // the first of two entries
        {"welcome", "welcome"},         // case matters
        {"Welcome ", "Welcome "},       // so does white space
        {"Setup", ""},                  // an empty translation is still a translation
        {"Not in the table", "Not in the table"},
        {"", ""},
    };
    for (const auto& [source, expected] : cases) {
        // Uses the free function, which takes a pointer and so can also be asked with no table, as
        // in the check after the loop.
        EXPECT_EQ(GetTranslatedText(&table, source), expected) << source;
    }
    EXPECT_EQ(GetTranslatedText(nullptr, "Welcome"), "Welcome");  // no table in use
    // HasBaseText follows the same exact comparison. It is needed beside the lookup because a
    // returned source does not tell whether an entry exists.
    EXPECT_FALSE(table.HasBaseText("welcome"));
}

TEST(Language, NamesParseIgnoringCase) {
    EXPECT_EQ(LanguageName(Language::English), "English");
    EXPECT_EQ(LanguageName(Language::Indonesian), "Indonesian");
    // A language's position in kLanguages equals its enumerator's number, so index 1 is the
    // language with the value 1.
    EXPECT_EQ(static_cast<int>(kLanguages[1]), 1);
    // Apart from case, the whole name must match: a beginning such as "Indo", a number or a
    // leading space gives no language.
    const std::pair<const char*, std::optional<Language>> cases[] = {
        {"English", Language::English},
        {"english", Language::English},
        {"INDONESIAN", Language::Indonesian},
        {"indonesian", Language::Indonesian},
        {"", std::nullopt},
        {"Indo", std::nullopt},
        {"1", std::nullopt},
        {" English", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ParseLanguage(name), expected) << name;
}

TEST(TranslationTables, UnreadableFilesGiveNoTable) {
    // The random number keeps the directory apart from that of another run.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("orvana-l10n-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(LoadTranslationTable(dir, Language::English).has_value());  // missing
    // An array that breaks off, an object where an array is expected, and an empty file: in each
    // case the whole file is refused.
    for (const char* content : {"[{\"SourceText\": \"a\"", "{\"SourceText\": \"a\"}", ""}) {
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before the load below. Truncating removes what the previous case wrote.
        std::ofstream(dir / "indonesian.json", std::ios::trunc) << content;
        EXPECT_FALSE(LoadTranslationTable(dir, Language::Indonesian).has_value()) << content;
    }
    // Well-formed JSON with odd entries is treated differently from broken JSON: one object has no
    // translation, and the other element is not an object at all.
    std::ofstream(dir / "indonesian.json", std::ios::trunc) << R"([{"SourceText": "a"}, 5])";
    const auto partial = LoadTranslationTable(dir, Language::Indonesian);
    ASSERT_TRUE(partial.has_value());
    // The odd element is not dropped; both elements of the array give an entry.
    EXPECT_EQ(partial->data.size(), 2u);
    // The entry for "a" is found and its missing translation reads as empty, so the lookup gives
    // "" and does not fall back to "a".
    EXPECT_EQ(partial->GetTranslatedText("a"), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvana
