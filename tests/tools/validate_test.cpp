// orvana-pack validate over a small lesson with its own archive set: each broken lesson of the
// table has one fault and is reported once, at the line and column of the value at fault; the
// sample lessons are clean; the exit status follows the worst problem.
#include "tools/orvana-pack/validate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_loading/scene_model.h"
#include "tests/support/fixture_files.h"
#include "tests/support/glb_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/orvana-pack/pack.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using Driver = orvana::LoadAssetsFromPersistenceFile;
// Compares the limits when the test is compiled: raising one in the viewer or in the checker alone
// stops the build here, before a lesson could pass the check and then be refused on loading.
static_assert(orvana::lesson_check::kMaxSceneDocumentBytes == Driver::kMaxSceneDocumentBytes &&
                  orvana::lesson_check::kMaxSceneObjects == Driver::kMaxSceneObjects &&
                  orvana::lesson_check::kMaxSceneInteractions == Driver::kMaxSceneInteractions,
              "the checker refuses what the viewer refuses");

// Replaces a file already there, which lets WriteFiles run again after further edits and lets a
// case overwrite a packed archive with other bytes.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives an empty string for a file that cannot be opened, so TextAt then finds no text at the
// place and its comparison fails.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Three pairs of a string and a value become an object, not an array. The floats are written with
// a decimal point, so a zero appears in the text as 0.0.
ordered_json Vector(float x, float y, float z) {
    return {{"x", x}, {"y", y}, {"z", z}};
}

// One lesson, "guru/Kubus": a cube, a sky and music from its own archives, a narrated popup
// with a quiz question, two stand points and a gallery of one picture.
struct Lesson {
    testsupport::TempDir root;
    // "content" becomes content.json, with the users, classes, scenes and quiz; "document" becomes
    // the scene's Viewer.json. Both stay in memory, open to edits, until WriteFiles is called.
    ordered_json content;
    ordered_json document;

    // Puts the archives and media on disk at once but leaves the two JSON documents unwritten. A
    // test can therefore damage an archive or change a value after construction, then call
    // WriteFiles and Validate in that order.
    Lesson() {
        testsupport::TempDir source;
        Write(source / "Models/Cube/Cube.glb", testsupport::MakeTestModel(false).Glb());
        Write(source / "Skies/Plain/plain.json", R"({"exposure": 1.5})");
        Write(source / "Music/Tune/tune.mp3", testsupport::ToneMp3());
        // EXPECT and not ASSERT, because a fatal assertion returns from the function with a value,
        // which a constructor does not allow.
        EXPECT_TRUE(orvanapack::Pack(source.Path(), Archives()).Ok());
        // The media files hold no real sound or picture. The untouched lesson still passes, so for
        // these names it is the presence of the file that counts.
        for (const char* file : {"narasi-101.mp3", "galeri-1.png", "soal.png"})
            Write(Folder() / file, "bytes");

        // Several values here must agree with the document below: the scene's uid, name and owner,
        // and the quiz anchor 101, which is the id of the popup. "soal.png" is one of the files
        // written above.
        content = ordered_json::parse(R"({
  "users": [{"uid": "guru", "name": "Bu Guru", "email": "guru@example.org"}],
  "classrooms": [{"uid": "kls", "name": "Kelas", "author": "Bu Guru", "owner_uid": "guru",
                  "code": "123456", "scenes": ["scn-kubus"]}],
  "scenes": [{"uid": "scn-kubus", "name": "Kubus", "owner_uid": "guru", "author": "Bu Guru",
              "quiz": {"question_time_limit_minutes": 5,
                       "questions": [{"text": "Berapa sisi?", "choices": ["4", "6"],
                                      "answers": [1], "anchor": 101, "image_name": "soal.png"}]}}]
})");
        // The fields shared by the object and the interactions. They include "scale", whose
        // absence is a warning of its own, so an item built by hand without it would add a
        // problem.
        auto item = [](int id, const char* name) {
            return ordered_json{{"id", id},
                                {"name", name},
                                {"position", Vector(0, 1, 3)},
                                {"rotation", Vector(0, 0, 0)},
                                {"scale", Vector(1, 1, 1)}};
        };
        // The name has to match the model in the archive by case as well, while
        // "Models/Cube.prefab" leads to the archive "models/cube": the extension is dropped and
        // the path put in lower case.
        ordered_json cube = item(201, "Cube");
        cube["sourcePath"] = "Models/Cube.prefab";
        cube["IsPickupAble"] = true;
        cube["distancePick"] = 0.0;
        // The type decides how "data" is read: the text of a popup for 0, the index of a stand
        // point for 1, the uid of a scene for 4. The gallery, type 5, leaves it empty and is tied
        // to its pictures by its id.
        auto interaction = [&](int id, int type, const char* data) {
            ordered_json entry = item(id, "Titik");
            entry["Type"] = type;
            entry["data"] = data;
            return entry;
        };
        // ordered_json keeps the keys in this order, and the edits made on the text depend on it:
        // the first "0.0" is the x of the player's position, and the first "Titik" is the name of
        // interaction 101. Moving keys can shift a fault to another value.
        document = {
            {"name", "Kubus"},
            {"uid", "scn-kubus"},
            {"owner_uid", "guru"},
            {"author", "Bu Guru"},
            {"player", {{"position", Vector(0, 0, 0)}, {"rotation", Vector(0, 0, 0)}}},
            {"assets",
             {{"objects", {cube}},
              {"interactions",
               {interaction(101, 0, "Sebuah kubus punya enam sisi."), interaction(111, 1, "0"),
                interaction(112, 1, "1"), interaction(141, 5, "")}},
              {"bgms", {{{"name", "Tune"}, {"sourcePath", "Music/Tune.mp3"}}}},
              {"sky", {{"name", "Plain"}, {"sourcePath", "Skies/Plain.mat"}}},
              {"recordedAudios", {{{"audioIDName", "narasi-101.mp3"}}}},
              {"customImages",
               {{{"interactionID", 141},
                 {"imageModel", {{{"imageName", "galeri-1.png"}, {"imageOrder", 1}}}}}}}}}};
    }

    fs::path Archives() const { return root / "storage/orvana-lab/AssetBundles/v1/Android"; }
    // The two last parts are the owner's uid and the scene's name as content.json gives them, so
    // the media and the document must be found under the same pair.
    fs::path Folder() const { return root / "storage/orvana-lab/UserData/guru/Kubus"; }
    fs::path DocumentFile() const { return Folder() / "Viewer.json"; }

    // Writes both documents anew on each call. The optional function changes the finished text of
    // Viewer.json, for faults that a JSON value cannot hold, such as a doubled comma or the number
    // 1e999.
    void WriteFiles(const std::function<void(std::string&)>& edit_text = {}) {
        Write(root / "content.json", content.dump(2));
        // The indent puts each value of an object on a line of its own, so a reported line and
        // column single out one value.
        std::string text = document.dump(2);
        if (edit_text)
            edit_text(text);
        Write(DocumentFile(), text);
    }

    struct Run {
        int status = 0;
        std::vector<std::string> lines;  // the problems, then the summary
    };
    // Runs the checker over the files as they are on disk; edits made since the last WriteFiles
    // are not seen. The output is cut into lines, so the number of problems is the number of lines
    // less one for the summary.
    Run Validate(orvanapack::ValidateOptions options = {}) {
        std::ostringstream out;
        Run run;
        run.status = orvanapack::Validate(root.Path(), options, out);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            run.lines.push_back(line);
        return run;
    }
};

// The text at a problem line's place ("FILE:LINE:COLUMN: ..."), up to the line's end.
std::string TextAt(const std::string& problem) {
    const auto colon = problem.find(".json:");
    if (colon == std::string::npos)
        return "";
    const fs::path file = problem.substr(0, colon + 5);
    // The zeros remain if no numbers follow, as for a file that could not be read; column 0 then
    // leads to the empty result at the end.
    std::size_t line = 0, column = 0;
    std::sscanf(problem.c_str() + colon + 6, "%zu:%zu", &line, &column);
    // Reads the file as it is now, so this has to be called before the lesson is written again.
    std::istringstream text(Read(file));
    std::string row;
    for (std::size_t i = 0; i < line; ++i)
        std::getline(text, row);
    // Columns count from 1 as well, so column 7 is the text from index 6. A column past the row's
    // end gives an empty string, where substr could throw.
    return column >= 1 && column <= row.size() ? row.substr(column - 1) : "";
}

TEST(Validate, TheLessonAsWrittenIsClean) {
    Lesson lesson;
    lesson.WriteFiles();
    Lesson::Run run = lesson.Validate();
    // The summary is the one line of a clean lesson. The table below builds on this: with no
    // problem in the base, whatever is reported there comes from the edit.
    ASSERT_EQ(run.lines.size(), 1u) << run.lines[0];
    EXPECT_EQ(run.lines[0], "orvana-pack: 0 errors, 0 warnings in 1 lesson");
    EXPECT_EQ(run.status, 0);
}

TEST(Validate, EachBrokenLessonIsReportedAtItsFault) {
    using Edit = std::function<void(Lesson&)>;
    // "edit" changes values in memory or files on disk before the lesson is written, "edit_text"
    // the text just before it is saved; a case leaves the one it does not need empty.
    struct Case {
        const char* fault;
        Edit edit;
        std::function<void(std::string&)> edit_text;
        const char* severity;
        const char* message;  // a part of the problem's text
        const char* at;       // the text at its place
    };
    auto interactions = [](Lesson& l) -> ordered_json& {
        return l.document["assets"]["interactions"];
    };
    // Some cases sit close to a limit of a type or a count. 1e39 fits a double but not a float,
    // whose largest value is about 3.4e38, so it can be set as a value; 1e999 fits neither and
    // must go in as text. The 4 interactions plus 2000 portals make 2004. " +0" is read as 0 and
    // so collides with the "0" before it. Where a key or a match is missing, the place reported is
    // the opening brace of the item concerned.
    const Case cases[] = {
        {"a syntax error",
         {},
         [](std::string& text) { text.replace(text.find("\"Titik\","), 8, "\"Titik\",,"); },
         "error",
         "syntax error while parsing object key",
         ","},
        {"a number written as a string",
         [&](Lesson& l) { interactions(l)[1]["Type"] = "1"; },
         {},
         "error",
         "assets.interactions[1].Type must be a whole number, not a string (\"1\"); the viewer "
         "reads it as 0",
         "\"1\""},
        {"a key in the wrong case",
         [&](Lesson& l) { interactions(l)[0]["type"] = 0; },
         {},
         "warning",
         "did you mean \"Type\"?",
         "\"type\""},
        {"a float beyond the viewer's range",
         [](Lesson& l) { l.document["assets"]["objects"][0]["distancePick"] = 1e39; },
         {},
         "error",
         "distancePick is too large",
         "1e+39"},
        {"a number beyond a double",
         {},
         [](std::string& text) { text.replace(text.find("0.0"), 3, "1e999"); },
         "error",
         "number overflow",
         "1e999"},
        {"a fraction in a whole number",
         [](Lesson& l) { l.document["assets"]["objects"][0]["id"] = 201.5; },
         {},
         "warning",
         "reads it as 201",
         "201.5"},
        {"an archive the manifest does not list",
         [](Lesson& l) { l.document["assets"]["objects"][0]["sourcePath"] = "Models/Kube.prefab"; },
         {},
         "error",
         "names the archive \"models/kube\", which is not in the manifest",
         "\"Models/Kube.prefab\""},
        {"an archive that does not open",
         [](Lesson& l) { Write(l.Archives() / "models/cube", "not a zip archive"); },
         {},
         "error",
         "names the archive \"models/cube\", which cannot be opened: ",
         "\"Models/Cube.prefab\""},
        {"a model the archive does not hold",
         [](Lesson& l) { l.document["assets"]["objects"][0]["name"] = "cube"; },
         {},
         "error",
         "\"cube\" is not a model of the archive \"models/cube\" (it holds \"Cube\")",
         "\"cube\""},
        {"music the archive does not hold",
         [](Lesson& l) { l.document["assets"]["bgms"][0]["name"] = "Tone"; },
         {},
         "error",
         "\"Tone\" (matched as \"tone\") is not an audio clip",
         "\"Tone\""},
        {"a sky without its archive",
         [](Lesson& l) { l.document["assets"]["sky"]["sourcePath"] = "Skies/Gone.mat"; },
         {},
         "error",
         "the sky stays blank",
         "\"Skies/Gone.mat\""},
        {"an unknown interaction kind",
         [&](Lesson& l) { interactions(l)[3]["Type"] = 12; },
         {},
         "error",
         "12 is not an interaction kind",
         "12"},
        {"a kind that is never placed",
         [&](Lesson& l) { interactions(l)[3]["Type"] = 8; },
         {},
         "warning",
         "8 (pickup) is never placed",
         "8"},
        {"a duplicated stand point index",
         [&](Lesson& l) { interactions(l)[2]["data"] = " +0"; },
         {},
         "error",
         "stand point index 0 is also the index of assets.interactions[1]",
         "\" +0\""},
        {"a missing recording",
         [](Lesson& l) {
             // A proper file name, but one the constructor did not write, so what is reported is
             // its absence.
             l.document["assets"]["recordedAudios"][0]["audioIDName"] = "narasi-102.mp3";
         },
         {},
         "error",
         "\"narasi-102.mp3\" is not in the lesson's folder",
         "\"narasi-102.mp3\""},
        {"a media name that is a path",
         [](Lesson& l) {
             // The name is refused as a path, and that is the whole report: no second problem says
             // that the file is missing.
             l.document["assets"]["customImages"][0]["imageModel"][0]["imageName"] = "../x.png";
         },
         {},
         "error",
         "is not one file name",
         "\"../x.png\""},
        {"a gallery without pictures",
         [](Lesson& l) { l.document["assets"]["customImages"][0]["interactionID"] = 142; },
         {},
         "warning",
         "no \"customImages\" set has \"interactionID\" 141",
         "{"},
        {"an item without scale",
         [&](Lesson& l) { interactions(l)[1].erase("scale"); },
         {},
         "warning",
         "has no \"scale\"",
         "{"},
        {"more interactions than the viewer places",
         [&](Lesson& l) {
             // Portals back into the lesson itself: nothing else to report about them.
             for (int i = 0; i < 2000; ++i)
                 interactions(l).push_back({{"id", 1000 + i},
                                            {"Type", 4},
                                            {"data", "scn-kubus"},
                                            {"scale", Vector(1, 1, 1)}});
         },
         {},
         "error",
         "assets.interactions holds 2004 entries, more than the 2000",
         "["},
        {"a quiz anchor naming no popup",
         [](Lesson& l) { l.content["scenes"][0]["quiz"]["questions"][0]["anchor"] = 102; },
         {},
         "error",
         "102 is the id of no information popup (Type 0)",
         "102"},
        {"a question picture that is absent",
         [](Lesson& l) { l.content["scenes"][0]["quiz"]["questions"][0]["image_name"] = "x.png"; },
         {},
         "error",
         "\"x.png\" is not in the lesson's folder",
         "\"x.png\""},
        {"a portal to no scene",
         [&](Lesson& l) {
             // A copy of the popup brings along a name and a scale, so nothing is missing; the new
             // id keeps it from repeating 101. The uid it points to is not in content.json, whose
             // one scene is "scn-kubus".
             ordered_json portal = interactions(l)[0];
             portal["id"] = 131;
             portal["Type"] = 4;
             portal["data"] = "scn-gone";
             interactions(l).push_back(portal);
         },
         {},
         "warning",
         "\"scn-gone\" is not the uid of a scene",
         "\"scn-gone\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Built anew for each case, since an edit may have changed an archive on disk as well as
        // the values in memory.
        Lesson lesson;
        if (c.edit)
            c.edit(lesson);
        // Comes after the edit, which would otherwise stay in memory and leave a clean lesson on
        // disk.
        lesson.WriteFiles(c.edit_text);
        Lesson::Run run = lesson.Validate();
        // One problem and the summary. A fault that set off a second message, or went unnoticed,
        // would change the count.
        ASSERT_EQ(run.lines.size(), 2u) << run.lines.back();
        const std::string& problem = run.lines[0];
        // The colons around the severity matter: the bare word would also be found inside a
        // message such as "syntax error while parsing object key".
        EXPECT_NE(problem.find(std::string(": ") + c.severity + ": "), std::string::npos)
            << problem;
        EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        // TextAt returns the rest of the row, with a trailing comma where there is one, so it is
        // cut to the length expected: "201.5," is compared as "201.5".
        EXPECT_EQ(TextAt(problem).substr(0, std::string(c.at).size()), c.at) << problem;
        // Without the strict option a warning leaves the status at 0, and an error makes it 2.
        EXPECT_EQ(run.status, std::string(c.severity) == "error" ? 2 : 0);
    }
}

TEST(Validate, EveryProblemIsListedAtOnceAndTheStatusFollowsTheWorst) {
    Lesson lesson;
    // Adds a key beside the proper "Type", which stays as it was, so the lesson gains a warning
    // and no error.
    lesson.document["assets"]["interactions"][0]["type"] = 0;  // a warning
    lesson.WriteFiles();
    EXPECT_EQ(lesson.Validate().status, 0);
    orvanapack::ValidateOptions strict;
    // Strict raises the status for warnings from 0 to 1 over the same files; the problems
    // themselves stay warnings.
    strict.strict = true;
    EXPECT_EQ(lesson.Validate(strict).status, 1);

    // Three errors in two files: this one and the recording are in the lesson's document, the
    // class code in content.json. The warning from above is still there.
    lesson.document["assets"]["interactions"][1]["Type"] = "1";
    lesson.document["assets"]["recordedAudios"][0]["audioIDName"] = "gone.mp3";
    lesson.content["classrooms"][0]["code"] = "12ab";
    lesson.WriteFiles();
    Lesson::Run run = lesson.Validate(strict);
    // An error outranks the warning, so the status is 2 and not the 1 that strict gives for
    // warnings alone.
    EXPECT_EQ(run.status, 2);
    // Three errors, one warning and the summary make the five lines.
    ASSERT_EQ(run.lines.size(), 5u);
    EXPECT_EQ(run.lines.back(), "orvana-pack: 3 errors, 1 warning in 1 lesson");
    // content.json first, then the lesson's document.
    EXPECT_NE(run.lines[0].find("content.json:"), std::string::npos) << run.lines[0];

    // A lesson named is checked alone; a name content.json does not list is an error.
    orvanapack::ValidateOptions named;
    // The name has the form owner's uid, slash, scene name; this owner exists, but has no scene
    // called "Lain".
    named.scene = "guru/Lain";
    run = lesson.Validate(named);
    EXPECT_NE(run.lines[1].find("lists no scene \"guru/Lain\""), std::string::npos) << run.lines[1];
    // The class code in content.json is still reported when a lesson is named, and with the
    // unknown name that makes 2. The faults in the lesson's document are not counted, for no
    // lesson was checked.
    EXPECT_EQ(run.lines.back(), "orvana-pack: 2 errors, 0 warnings in 0 lessons");

    // The document goes, while content.json still lists the scene and keeps its faulty class code,
    // which is why the missing file comes second. Such a problem has no line and column after the
    // file name.
    fs::remove(lesson.DocumentFile());
    run = lesson.Validate();
    EXPECT_NE(run.lines[1].find("Viewer.json: error: cannot be read (is missing)"),
              std::string::npos)
        << run.lines[1];
}

TEST(Validate, TheSampleLessonsAreClean) {
    std::ostringstream out;
    orvanapack::ValidateOptions strict;
    // With strict a warning in a sample would fail the status too. The exact text also fixes the
    // number of lessons, so adding a sample lesson means changing the expected line.
    strict.strict = true;
    const int status =
        orvanapack::Validate(fs::path(ORVANA_SOURCE_DIR) / "data/sample", strict, out);
    EXPECT_EQ(out.str(), "orvana-pack: 0 errors, 0 warnings in 5 lessons\n");
    EXPECT_EQ(status, 0);
}

}  // namespace
