// The committed sample lessons hold together: every document names files that exist, the
// lessons use every interaction kind, quizzes anchor on popups, portals lead somewhere, and
// every object name has its translations.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

#include "backend/content_store.h"
#include "backend/storage_files.h"

namespace orvana::backend {
namespace {

using nlohmann::json;

// Loads the sample content file and storage tree with the backend's own ContentStore and
// StorageFiles, then cross-checks them. The fixture reads the content anew for each test, and its
// helpers turn a scene record into its parsed document or into a check that a file beside it
// exists. One test walks the scenes singly and checks the ids and names inside each document;
// another collects features over all scenes and judges them together at the end. The rest check
// accounts, codes, size and video links.
const std::filesystem::path kSample = std::filesystem::path(ORVANA_SOURCE_DIR) / "data/sample";

// With exceptions off, a missing or malformed file gives a discarded value instead of a throw.
// Callers notice because such a value is not an object.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

class SampleTest : public ::testing::Test {
protected:
    ContentStore content_ = ContentStore::Load(kSample / "content.json");
    StorageFiles storage_{kSample / "storage"};

    // A path that does not resolve gives a null value, which fails the same is_object check as a
    // broken document.
    json Document(const SceneRecord& scene) {
        auto file = storage_.Resolve(scene.DocumentPath());
        return file ? ReadJson(*file) : json();
    }
    // The name is taken relative to the scene's folder and goes through Resolve, so a name that
    // Resolve rejects counts as missing.
    bool Exists(const SceneRecord& scene, const std::string& file) {
        return storage_.Resolve(scene.FolderPath() + "/" + file).has_value();
    }
};

TEST_F(SampleTest, AccountsAndClassroomsAreThoseOfTheLessons) {
    for (const char* uid : {"sari-wulandari", "budi-santoso", "rina-putri"}) {
        EXPECT_TRUE(std::any_of(
            content_.Users().begin(), content_.Users().end(),
            [&](const UserRecord& user) { return user.uid == uid && !user.google_sub.empty(); }))
            << uid;
    }
    ASSERT_TRUE(content_.ClassroomByCode("482913"));
    ASSERT_TRUE(content_.ClassroomByCode("004711"));
    // Codes are compared as text, so leading zeros matter: "004711" finds a classroom and "4711"
    // must not.
    EXPECT_FALSE(content_.ClassroomByCode("4711"));
    EXPECT_EQ(ReadJson(kSample / "storage/orvana-lab/ServerStatus.json")["status"], "200");
    EXPECT_TRUE(content_.ViewerVersion("android"));
}

TEST_F(SampleTest, EveryDocumentNamesOnlyFilesThatExist) {
    for (const auto& scene : content_.Scenes()) {
        SCOPED_TRACE(scene.name);
        json document = Document(scene);
        ASSERT_TRUE(document.is_object());
        EXPECT_EQ(document["uid"], scene.uid);
        EXPECT_EQ(document["name"], scene.name);
        EXPECT_EQ(document["owner_uid"], scene.owner_uid);
        EXPECT_TRUE(Exists(scene, "Thumbnail.png"));

        // This is a const reference, and operator[] on const JSON needs the key to be there. A
        // sample document therefore has to carry each list read below, empty if it has no entries.
        const json& assets = document["assets"];
        std::map<int, int> kinds;  // interaction id -> kind
        std::set<int> objects;
        for (const auto& object : assets["objects"]) {
            // insert reports false for an id already in the set, which catches duplicates within
            // one scene.
            EXPECT_TRUE(objects.insert(object["id"].get<int>()).second);
            const auto* translation = content_.Translation(object["name"].get<std::string>());
            ASSERT_TRUE(translation) << object["name"];
            EXPECT_TRUE(translation->count("english") && translation->count("indonesian"));
        }
        for (const auto& interaction : assets["interactions"]) {
            int id = interaction["id"];
            // Objects and interactions share one range of ids, so the object set must be complete
            // before this loop starts.
            EXPECT_FALSE(objects.count(id));
            EXPECT_TRUE(kinds.emplace(id, interaction["Type"].get<int>()).second);
            for (const auto& linked : interaction["LinkedObjectModel"])
                EXPECT_TRUE(objects.count(linked));
        }
        // Media belong to the interaction whose decimal id their name contains.
        auto owner_kind = [&](const std::string& file) {
            // Ids are tried in ascending order and the first whose digits occur anywhere in the
            // name wins. With ids 12 and 123, a name containing 123 would give the kind of 12, so
            // no id in a sample scene should be contained in another's digits.
            for (const auto& [id, kind] : kinds) {
                if (file.find(std::to_string(id)) != std::string::npos)
                    return kind;
            }
            // No interaction has kind -1, so a file without an owner fails the checks on audio and
            // video alike.
            return -1;
        };
        for (const auto& audio : assets["recordedAudios"]) {
            EXPECT_TRUE(Exists(scene, audio["audioIDName"]));
            EXPECT_EQ(owner_kind(audio["audioIDName"]), 0);
        }
        for (const auto& video : assets["uploadedVideos"]) {
            EXPECT_TRUE(Exists(scene, video["videoIDName"]));
            int kind = owner_kind(video["videoIDName"]);
            EXPECT_TRUE(kind == 6 || kind == 7) << video["videoIDName"];
        }
        for (const auto& set : assets["customImages"]) {
            // An unknown id makes the map insert kind 0, which is not 5, so the check still fails
            // as it should.
            EXPECT_EQ(kinds[set["interactionID"].get<int>()], 5);
            for (const auto& image : set["imageModel"])
                EXPECT_TRUE(Exists(scene, image["imageName"]));
        }
        if (scene.quiz) {
            for (const auto& question : scene.quiz->questions) {
                // The count comes first because operator[] would insert 0 for an unknown anchor,
                // and 0 is the very kind expected here: a dangling anchor would pass.
                EXPECT_EQ(kinds.count(question.anchor) ? kinds[question.anchor] : -1, 0)
                    << question.text;
                if (!question.image_name.empty()) {
                    EXPECT_TRUE(Exists(scene, question.image_name));
                }
            }
        }
    }
}

TEST_F(SampleTest, LessonsTogetherShowEveryInteractionKind) {
    std::set<int> kinds;
    std::map<std::string, std::set<std::string>> portals;  // scene uid -> targets
    bool ordered_path = false;
    bool gallery_of_three = false;
    bool single_and_multiple = false;
    for (const auto& scene : content_.Scenes()) {
        json assets = Document(scene)["assets"];
        std::vector<int> indices;
        for (const auto& interaction : assets["interactions"]) {
            int kind = interaction["Type"];
            kinds.insert(kind);
            // The meaning of data depends on the kind: a scene uid for 4, a position in decimal
            // for 1, a video link for 2 and 3.
            std::string data = interaction["data"];
            if (kind == 4) {
                EXPECT_TRUE(content_.Scene(data)) << data;
                portals[scene.uid].insert(data);
            }
            if (kind == 1 && !data.empty())
                indices.push_back(std::stoi(data));
            if (kind == 2 || kind == 3) {
                EXPECT_TRUE(content_.VideoLink(data)) << data;
            }
        }
        // Sorting makes the order in the document irrelevant. Positions 2, 0, 1 become 0, 1, 2 and
        // pass, while 1, 2, 3 fail at once, as do gaps and duplicates. Fewer than three positions
        // are not checked.
        std::sort(indices.begin(), indices.end());
        if (indices.size() >= 3) {
            ordered_path = true;
            for (std::size_t i = 0; i < indices.size(); ++i)
                EXPECT_EQ(indices[i], static_cast<int>(i));
        }
        for (const auto& set : assets["customImages"])
            gallery_of_three |= set["imageModel"].size() == 3;
        if (scene.quiz) {
            EXPECT_GT(scene.quiz->time_limit_minutes, 0);
            // A set of bool reaches size 2 only when this one quiz has both types; two quizzes
            // with one type each do not count.
            std::set<bool> single;
            for (const auto& question : scene.quiz->questions)
                single.insert(question.type == "multiple_choice");
            single_and_multiple |= single.size() == 2;
        }
    }
    // The sets must be equal, so a kind outside 0 to 7 fails just as a missing one does.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(ordered_path);
    EXPECT_TRUE(gallery_of_three);
    EXPECT_TRUE(single_and_multiple);
    bool two_way_portal = false;
    for (const auto& [from, targets] : portals) {
        // For a target without portals of its own, portals[to] adds an empty entry during the
        // loop. Inserting into a std::map leaves its iterators valid, and an empty entry adds
        // nothing to the result.
        for (const auto& to : targets)
            two_way_portal |= portals[to].count(from) > 0;
    }
    EXPECT_TRUE(two_way_portal);
    EXPECT_TRUE(std::any_of(content_.Scenes().begin(), content_.Scenes().end(),
                            [](const SceneRecord& scene) { return scene.demo; }));
    EXPECT_TRUE(
        std::any_of(content_.Scenes().begin(), content_.Scenes().end(),
                    [](const SceneRecord& scene) { return scene.name == "Sistem Tata Surya"; }));
}

TEST_F(SampleTest, StaysSmallEnoughToCommit) {
    std::uintmax_t total = 0;
    // The sum covers regular files below storage; content.json lies outside it and is not counted.
    // The limit is 4 MiB, or 4,194,304 bytes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSample / "storage")) {
        if (entry.is_regular_file())
            total += entry.file_size();
    }
    EXPECT_LT(total, 4u * 1024 * 1024);
    for (const auto& link : {"https://www.youtube.com/watch?v=OrvanaSky01",
                             "https://www.youtube.com/watch?v=OrvanaAir01"}) {
        // ASSERT is needed because the next line dereferences the result.
        ASSERT_TRUE(content_.VideoLink(link));
        EXPECT_TRUE(storage_.Resolve(content_.VideoLink(link)->file));
    }
}

}  // namespace
}  // namespace orvana::backend
