// The scene records on a realistic document, their empty values, the interaction kind table,
// equality and text forms.
#include "src/scene_loading/scene_model.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/storage/file_io.h"
#include "src/scene_loading/scene_load_driver.h"

namespace orvana {
namespace {

// The helper returns a value, so it cannot use the ASSERT macros, which return from a void
// function. It goes on with empty text or an empty scene, and a missing or unreadable fixture
// becomes a reported failure instead of an exception.
SceneModel LoadFixture() {
    const auto text =
        engine::ReadWholeFile(ORVANA_SOURCE_DIR "/tests/scene_loading/fixtures/Viewer.json");
    EXPECT_TRUE(text.has_value());
    const std::optional<SceneModel> scene = SceneModel::TryCreateFromJSON(text.value_or(""));
    EXPECT_TRUE(scene.has_value());
    return scene.value_or(SceneModel{});
}

TEST(SceneModel, ReadsARealisticSceneDocument) {
    const SceneModel scene = LoadFixture();
    EXPECT_EQ(scene.name, "Solar System");
    EXPECT_EQ(scene.uid, "scn-7f3a9c");
    EXPECT_EQ(scene.owner_uid, "author-001");
    // Exact comparison is fine for these vectors because 0, 180 and -3.5 have exact float
    // representations; computed values elsewhere are compared with a tolerance.
    EXPECT_EQ(scene.player.position, glm::vec3(0, 0, -3.5f));
    EXPECT_EQ(scene.player.rotation, glm::vec3(0, 180, 0));
    EXPECT_EQ(scene.lighting.rotation, glm::vec3(50, -30, 0));

    const AssetModel& assets = scene.assets;
    ASSERT_EQ(assets.objects.size(), 2u);
    const Object3DModel& tree = assets.objects[0];
    EXPECT_EQ(tree.id, 11);
    EXPECT_EQ(tree.name, "Tree");  // looked up exactly as written
    // The archive path is derived from sourcePath: "Models/Tree.prefab" loses its extension and
    // becomes lower case. The name above it keeps its capital.
    EXPECT_EQ(tree.ArchivePath(), "models/tree");
    EXPECT_TRUE(tree.IsPickupAble);
    EXPECT_FLOAT_EQ(tree.HoldDistance(), 1.5f);
    const Object3DModel& saturn = assets.objects[1];
    EXPECT_EQ(saturn.ArchivePath(), "space/planets/saturn");
    EXPECT_EQ(saturn.scale, glm::vec3(2.0f));
    EXPECT_TRUE(saturn.EnablePhysic);
    EXPECT_FLOAT_EQ(saturn.HoldDistance(), 2.5f);

    // The size is asserted, not just expected, because the indexing below would read past the end
    // of a shorter list.
    ASSERT_EQ(assets.interactions.size(), 7u);
    EXPECT_EQ(assets.interactions[0].data, "The Sun is a star.");
    EXPECT_EQ(assets.interactions[1].StandPointIndex(), 3);
    // The linked models are object ids, not positions in the objects list; 11 is the id of the
    // tree above.
    EXPECT_EQ(assets.interactions[1].LinkedObjectModel, (std::vector<int>{11, 12}));
    EXPECT_EQ(assets.interactions[2].StandPointIndex(), -1);
    // Type is kept as the plain number from the document, so the enum value has to be cast before
    // comparing.
    EXPECT_EQ(assets.interactions[3].Type, static_cast<int>(InteractionKind::YouTubeVideo));
    EXPECT_EQ(assets.interactions[3].descriptions, "How orbits work");
    EXPECT_TRUE(assets.interactions[3].IsBranded);
    EXPECT_EQ(assets.interactions[4].data, "scn-mars01");

    ASSERT_EQ(assets.bgms.size(), 1u);
    EXPECT_EQ(assets.bgms[0].ArchivePath(), "audio/music.ambient");
    EXPECT_TRUE(assets.sfxs.empty());
    EXPECT_TRUE(assets.sky.SelectsDefaultSky());
    EXPECT_EQ(assets.sky.ArchivePath(), "skies/default");
    ASSERT_EQ(assets.customImages.size(), 1u);
    EXPECT_EQ(assets.customImages[0].interactionID, 6);
    // Entries stay in document order: the second image carries imageOrder 0, so reading does not
    // sort by it, and code that needs the display order must use the field and not the index.
    EXPECT_EQ(assets.customImages[0].imageModel[1].imageOrder, 0);
    EXPECT_TRUE(FileNameContainsId(assets.recordedAudios[0].audioIDName, 1));
    EXPECT_TRUE(FileNameContainsId(assets.uploadedVideos[0].videoIDName, 7));
}

TEST(SceneModel, RoundTripsWithKeysInDocumentOrder) {
    const SceneModel scene = LoadFixture();
    const std::string text = scene.CreateToJSON();
    EXPECT_TRUE(text.starts_with(R"({"name":"Solar System","uid":"scn-7f3a9c","owner_uid":)"));
    // The fragment fixes the number forms as well as the key order: float fields keep a decimal
    // point, as in 0.0, while id and version are written as whole numbers.
    EXPECT_NE(
        text.find(R"({"id":11,"name":"Tree","position":{"x":1.25,"y":0.0,"z":2.0},)"
                  R"("rotation":{"x":0.0,"y":90.0,"z":0.0},"scale":{"x":1.0,"y":1.0,"z":1.0},)"
                  R"("sourcePath":"Models/Tree.prefab","version":3,)"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("editorOnly"), std::string::npos);  // unknown keys are not kept
    const SceneModel back = SceneModel::CreateFromJSON(text);
    // Writing the reread scene must give the same text again, so a value that was lost or changed
    // on the way through would show here.
    EXPECT_EQ(back.CreateToJSON(), text);
    // The parts are compared one by one because equality of whole scenes goes by uid and would
    // accept a scene whose assets had changed.
    EXPECT_EQ(back.assets, scene.assets);
    EXPECT_EQ(back.player, scene.player);
}

TEST(SceneModel, MissingKeysLeaveEmptyValues) {
    const SceneModel scene = SceneModel::CreateFromJSON(
        R"({"name":"Bare","assets":{"objects":[{"id":4}],"interactions":[{"Type":1}]}})");
    EXPECT_EQ(scene.uid, "");
    EXPECT_EQ(scene.player.position, glm::vec3(0.0f));
    EXPECT_TRUE(scene.assets.sky.name.empty());
    EXPECT_FALSE(scene.assets.sky.SelectsDefaultSky());
    EXPECT_TRUE(scene.assets.bgms.empty());
    ASSERT_EQ(scene.assets.objects.size(), 1u);
    // A missing scale reads as 0 and not as 1, so an object without the key has no size unless the
    // code using it handles that.
    EXPECT_EQ(scene.assets.objects[0].scale, glm::vec3(0.0f));
    EXPECT_EQ(scene.assets.objects[0].ArchivePath(), "");
    // This entry has Type 1, a stand point, but no data, and so it yields -1 just as unreadable
    // data does.
    EXPECT_EQ(scene.assets.interactions[0].StandPointIndex(), -1);
}

TEST(SceneModel, SkyNamesSelectingTheDefaultSky) {
    // The whole name is compared without regard to case. Parts, longer words and a trailing blank
    // do not match, so "clear" and "clear sky " are refused, and an empty name does not select the
    // default sky.
    const std::pair<const char*, bool> cases[] = {
        {"clear sky", true}, {"CLEAR SKY", true}, {"Clear sKy", true}, {"Sky", true},
        {"", false},         {"clear", false},    {"skybox", false},   {"clear sky ", false},
    };
    for (const auto& [name, expected] : cases) {
        SkyModel sky;
        sky.name = name;
        EXPECT_EQ(sky.SelectsDefaultSky(), expected) << name;
    }
}

TEST(SceneModel, StandPointIndexFromData) {
    // Blanks around the number and a leading sign are accepted, but the rest must be digits to the
    // end: "3a" and "3.0" give -1. So does 99999999999, which exceeds the int limit of 2147483647.
    // As "-2" comes back as -2, a caller cannot take -1 to be the only negative result.
    const std::pair<const char*, int> cases[] = {
        {"", -1},   {"3", 3},    {" 7 ", 7},  {"-2", -2},          {"+4", 4},
        {"3a", -1}, {"3.0", -1}, {"abc", -1}, {"99999999999", -1}, {" ", -1},
    };
    for (const auto& [data, expected] : cases) {
        InteractionModel interaction;
        interaction.data = data;
        EXPECT_EQ(interaction.StandPointIndex(), expected) << '"' << data << '"';
    }
}

TEST(SceneModel, InteractionKindTable) {
    // These numbers are stored in scene documents, so renumbering a kind would make existing
    // scenes load a different template.
    const std::pair<int, const char*> placed[] = {
        {0, "Prefabs/Interactions/PopupInfo New"},
        {1, "Prefabs/Interactions/StandPoint New"},
        {2, "Prefabs/Interactions/YouTube 360"},
        {3, "Prefabs/Interactions/YouTube Video Interaction"},
        {4, "Prefabs/Interactions/Portal Interaction"},
        {5, "Prefabs/Interactions/Custom Image"},
        {6, "Prefabs/Interactions/Uploaded Video"},
        {7, "Prefabs/Interactions/Uploaded Video360"},
    };
    for (const auto& [type, path] : placed) {
        EXPECT_EQ(InteractionTemplatePath(type), std::optional<std::string_view>(path)) << type;
        EXPECT_EQ(static_cast<int>(FindInteractionKind(type)->kind), type);
    }
    // Having no template path does not mean the kind is unknown: 9 is refused here but is still
    // found as a kind below, whereas 10 is in neither lookup.
    for (int skipped : {8, 9, -1, 10, 1000}) {
        EXPECT_FALSE(InteractionTemplatePath(skipped).has_value()) << skipped;
    }
    EXPECT_EQ(FindInteractionKind(9)->kind, InteractionKind::ExplodingModel);
    EXPECT_FALSE(FindInteractionKind(10).has_value());
}

TEST(SceneModel, EqualityAndTextForms) {
    SceneModel a = SceneModel::CreateFromJSON(R"({"uid":"u1","name":"A"})");
    SceneModel b = SceneModel::CreateFromJSON(R"({"uid":"u1","name":"B"})");
    SceneModel c = SceneModel::CreateFromJSON(R"({"uid":"u2","name":"A"})");
    // The uid alone decides: a and b differ in name and are equal, while a and c share the name
    // and are not.
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a == c);
    a.author = "Bu Sari";
    a.description = "Planets";
    a.owner_uid = "o1";
    EXPECT_EQ(a.ToString(), "A - u1 - Bu Sari - Planets - o1\n");

    SceneFacadeModel x("Solar", "Bu Sari");
    SceneFacadeModel y("Solar", "Bu Sari");
    x.uid = "u1";
    y.uid = "u2";
    EXPECT_EQ(x, y);  // name and author decide, not uid
    EXPECT_NE(x, SceneFacadeModel("Solar", "Pak Budi"));
    EXPECT_NE(x, SceneFacadeModel("Lunar", "Bu Sari"));
    // Empty fields keep their separators, so the author is followed by " -  - " and the line
    // break; the text has five positions whatever is filled in.
    EXPECT_EQ(x.ToString(), "Solar - u1 - Bu Sari -  - \n");
    EXPECT_EQ(SceneFacadeModel::CreateFromJSON(x.CreateToJSON()).uid, "u1");
}

TEST(SceneModel, MediaMatchTheirOwnerByContainedId) {
    // The id's digits may stand anywhere in the file name, so 1 is found in "12.mp3" as well as in
    // "popup_1.mp3". A match therefore does not prove that the whole number is equal.
    EXPECT_TRUE(FileNameContainsId("12.mp3", 1));
    EXPECT_TRUE(FileNameContainsId("popup_1.mp3", 1));
    EXPECT_FALSE(FileNameContainsId("popup_2.mp3", 1));
}

// A document as large as the load driver accepts, made of the fixture's own objects, is not
// refused for its number of values.
TEST(SceneModel, ADocumentAtTheByteCapReads) {
    const auto text =
        engine::ReadWholeFile(ORVANA_SOURCE_DIR "/tests/scene_loading/fixtures/Viewer.json");
    Json tree;
    ASSERT_TRUE(ParseJsonText(text.value_or(""), tree));
    const std::size_t perCopy = tree["assets"]["objects"].size();
    std::string objects;
    // Each object is given a leading comma so that copies can be appended without further care;
    // the very first comma is cut off with substr(1) when the array is opened.
    for (const Json& object : tree["assets"]["objects"])
        objects += "," + DumpJsonText(object);
    // Emptying the array leaves "objects":[] in the shell, and the marker finds the place just
    // after the bracket. This depends on the dump writing no blanks after the colon.
    tree["assets"]["objects"] = Json::array();
    const std::string shell = DumpJsonText(tree);
    const std::string marker = R"("objects":[)";
    const std::size_t at = shell.find(marker);
    ASSERT_NE(at, std::string::npos);

    // The target stays 65536 bytes below the cap, which leaves room for the end of the shell.
    const std::size_t target = LoadAssetsFromPersistenceFile::kMaxSceneDocumentBytes - (1 << 16);
    std::string document = shell.substr(0, at + marker.size()) + objects.substr(1);
    // The count starts at 1 because the document already holds one copy. The loop reserves space
    // for a further copy plus the whole shell, although the shell's head is already in, so it
    // stops slightly early and never overshoots the target.
    std::size_t copies = 1;
    for (; document.size() + objects.size() + shell.size() < target; ++copies)
        document += objects;
    document += shell.substr(at + marker.size());
    ASSERT_LE(document.size(), LoadAssetsFromPersistenceFile::kMaxSceneDocumentBytes);
    // The lower bound keeps the test honest: if the loop stopped too soon, a small document would
    // parse without coming near the limit.
    ASSERT_GT(document.size(), LoadAssetsFromPersistenceFile::kMaxSceneDocumentBytes * 9 / 10);

    Json big;
    std::string error;
    ASSERT_TRUE(ParseJsonText(document, big, &error)) << error;
    // The count shows that nothing was cut off: with two objects per copy, 1000 copies must read
    // back as 2000 objects.
    EXPECT_EQ(big["assets"]["objects"].size(), copies * perCopy);
}

}  // namespace
}  // namespace orvana
