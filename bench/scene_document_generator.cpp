// Builds benchmark scene documents from a few rules: objects cycle through a small asset catalogue,
// interactions cycle through kinds 0 to 7, and every popup, gallery and uploaded video gets its
// media entries, so that each record type and key of "Viewer.json" is exercised.
#include "bench/scene_document_generator.h"

#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace orvana::bench {
namespace {

// The views point at string literals, which live for the whole run, so a row owns nothing and
// needs no cleanup.
struct CatalogueAsset {
    std::string_view name;
    std::string_view sourcePath;
    std::string_view theme;
    std::string_view category;
};

// Objects pick their row by index modulo the table's size, so object 7 is a Rock. Adding or
// reordering rows changes which asset the objects get, and with it the generated text and its
// length.
constexpr std::array<CatalogueAsset, 6> kCatalogue = {{
    {"Tree", "Models/Nature/Tree.prefab", "Nature", "Plants"},
    {"Rock", "Models/Nature/Rock.prefab", "Nature", "Stones"},
    {"Saturn", "Space/Planets/Saturn.prefab", "Space", "Planets"},
    {"Desk", "Furniture/Classroom/Desk.prefab", "Classroom", "Furniture"},
    {"Microscope", "Lab/Tools/Microscope.prefab", "Laboratory", "Tools"},
    {"Skeleton", "Biology/Human/Skeleton.prefab", "Biology", "Anatomy"},
}};

constexpr std::string_view kPopupText =
    "Plants take in carbon dioxide and water and, using the energy of sunlight, turn them into "
    "glucose and oxygen. Look closely at the leaves: the green colour comes from chlorophyll.";

// The parameters are double, so Vector(0, 180, 0) stores floating-point numbers in the document,
// not integers.
Json Vector(double x, double y, double z) {
    return Json{{"x", x}, {"y", y}, {"z", z}};
}

// A position on a loose grid around the player, with fractional parts as placed by hand.
Json GridPosition(int index, double height) {
    // There are 40 columns 0.75 apart and 40 rows 0.625 apart, so x runs from -15.0 to 14.25 and z
    // from -12.5 to 11.875. Index 45 is column 5 of row 1: x = -11.25, z = -11.875. From index
    // 1600 on, the positions repeat.
    return Vector((index % 40) * 0.75 - 15.0, height, (index / 40 % 40) * 0.625 - 12.5);
}

Json ObjectEntry(int index) {
    // The cast keeps the modulo unsigned, so the index must not be negative.
    const CatalogueAsset& asset = kCatalogue[static_cast<std::size_t>(index) % kCatalogue.size()];
    // Every fifth object can be picked up, but only the even ones among them get a distance:
    // object 10 has 2.5, while object 5 is a pickup with 0.0.
    const bool pickup = index % 5 == 0;
    // Each inner brace is a pair that starts with a string, which is why the list becomes a JSON
    // object and not an array. Ids count up from 1000, and InteractionEntry relies on that base
    // when it links to objects.
    Json entry = {
        {"id", 1000 + index},
        {"name", asset.name},
        {"position", GridPosition(index, 0.0)},
        {"rotation", Vector(0, (index * 15) % 360, 0)},
        {"scale", index % 4 == 0 ? Vector(1.5, 1.5, 1.5) : Vector(1, 1, 1)},
        {"sourcePath", asset.sourcePath},
        {"version", 1 + index % 3},
        {"theme", asset.theme},
        {"category", asset.category},
        {"IsPickupAble", pickup},
        {"EnablePhysic", index % 3 == 0},
        {"distancePick", pickup && index % 2 == 0 ? 2.5 : 0.0},
    };
    // The Creator keeps editor state beside the keys the viewer reads.
    if (index % 7 == 0)
        entry["editorOnly"] = {{"locked", true}, {"group", "Group " + std::to_string(index / 7)}};
    return entry;
}

std::string MediaName(std::string_view prefix, int id, std::string_view extension) {
    return std::string(prefix) + std::to_string(id) + std::string(extension);
}

// Fills in what an interaction holds in its own record. The media that kinds 0, 5, 6 and 7 need go
// into separate lists, which GenerateSceneTree fills from the id and kind set here.
Json InteractionEntry(int index, int objectCount) {
    const int id = 1 + index;
    const int kind = index % 8;
    std::string data;
    std::string descriptions;
    Json linked = Json::array();
    switch (kind) {
        case 0:
            data = kPopupText;
            break;
        case 1:
            data = std::to_string(index / 8);
            // Links three neighbouring objects. With 200 objects, interaction 9 starts at 27 and
            // links ids 1027, 1028 and 1029. The modulo keeps each id within the objects
            // generated, repeating ids when there are fewer than three, and the count check avoids
            // a division by zero when there are none.
            for (int k = 0; k < 3 && objectCount > 0; ++k)
                linked.push_back(1000 + (index * 3 + k) % objectCount);
            break;
        case 2:
        case 3:
            data = "https://www.youtube.com/watch?v=lesson" + std::to_string(id);
            descriptions = "Lesson video " + std::to_string(id);
            break;
        case 4:
            data = "scn-" + std::to_string(100000 + id);
            break;
        // Kinds 5, 6 and 7 leave data, descriptions and the links empty.
        default:
            break;
    }
    // An even index always gives an even kind, so the IsBranded test comes out true for kinds 2
    // and 6 only. Positions use every third grid cell, at height 1.6.
    return {
        {"id", id},
        {"name", "Interaction " + std::to_string(id)},
        {"position", GridPosition(index * 3, 1.6)},
        {"rotation", Vector(0, (index * 30) % 360, 0)},
        {"scale", Vector(1, 1, 1)},
        {"Type", kind},
        {"data", data},
        {"descriptions", descriptions},
        {"IsInteractable", true},
        {"IsBranded", kind >= 2 && kind != 4 && kind != 5 && index % 2 == 0},
        {"LinkedObjectModel", linked},
    };
}

}  // namespace

// Counts of zero or less leave the matching lists as empty arrays, since each starts as
// Json::array() and not as null.
Json GenerateSceneTree(SceneDocumentSize size) {
    Json objects = Json::array();
    for (int i = 0; i < size.objects; ++i)
        objects.push_back(ObjectEntry(i));

    Json interactions = Json::array();
    Json recordedAudios = Json::array();
    Json uploadedVideos = Json::array();
    Json customImages = Json::array();
    for (int i = 0; i < size.interactions; ++i) {
        Json entry = InteractionEntry(i, size.objects);
        // Id and kind are read back from the entry, so the media lists cannot drift from the
        // numbering InteractionEntry uses.
        const int id = entry["id"].get<int>();
        const int kind = entry["Type"].get<int>();
        if (kind == 0) {
            // The one name serves as both the id and the path: interaction id 1 gives
            // "narration_1.mp3" in both keys.
            const std::string file = MediaName("narration_", id, ".mp3");
            recordedAudios.push_back(
                {{"audioIDName", file}, {"filePath", file}, {"audioType", "mp3"}});
        } else if (kind == 5) {
            Json images = Json::array();
            for (int order = 0; order < 4; ++order) {
                // Multiplying the id by ten leaves room for the order digit, so names stay unique
                // across galleries: id 6 gives gallery_60.jpg to gallery_63.jpg, and id 14 starts
                // at gallery_140.jpg.
                const std::string file = MediaName("gallery_", id * 10 + order, ".jpg");
                images.push_back({{"imageName", file}, {"filePath", file}, {"imageOrder", order}});
            }
            customImages.push_back({{"interactionID", id}, {"imageModel", images}});
        } else if (kind == 6 || kind == 7) {
            const std::string file = MediaName("video_", id, ".mp4");
            uploadedVideos.push_back(
                {{"videoIDName", file}, {"filePath", file}, {"videoType", "mp4"}});
        }
        // The move empties the entry, so it has to come after the last read of it; id and kind are
        // copies.
        interactions.push_back(std::move(entry));
    }

    const Json music = {{"id", 1},
                        {"name", "Forest Morning"},
                        {"position", Vector(0, 0, 0)},
                        {"rotation", Vector(0, 0, 0)},
                        {"sourcePath", "Audio/Ambient/forest.mp3"},
                        {"version", 2},
                        {"theme", "Nature"},
                        {"category", "Music"}};
    // The sound effect is a copy of the music record with a new id and name; its source path,
    // theme and category stay those of the music.
    Json sound = music;
    sound["id"] = 2;
    sound["name"] = "Bird Call";

    // The large lists are moved into the tree and must not be used afterwards. Json::array makes
    // the single music and sound records one-element arrays explicitly, where bare braces around
    // one value could be read as a plain copy.
    return {
        {"name", "Photosynthesis"},
        {"uid", "scn-5c1e2a"},
        {"owner_uid", "author-0042"},
        {"author", "Bu Sari"},
        {"description", "Walk through the greenhouse and answer the questions at each station."},
        {"createdAt", "2024-02-12T08:30:00Z"},
        {"player", {{"position", Vector(0, 0, -3.5)}, {"rotation", Vector(0, 180, 0)}}},
        {"lighting", {{"rotation", Vector(50, -30, 0)}}},
        {"assets",
         {{"objects", std::move(objects)},
          {"interactions", std::move(interactions)},
          {"bgms", Json::array({music})},
          {"sfxs", Json::array({sound})},
          {"sky", {{"id", 1}, {"name", "Greenhouse Sky"}, {"sourcePath", "Skies/Greenhouse.mat"}}},
          {"recordedAudios", std::move(recordedAudios)},
          {"uploadedVideos", std::move(uploadedVideos)},
          {"customImages", std::move(customImages)}}},
    };
}

std::string GenerateSceneDocument(SceneDocumentSize size) {
    return DumpJsonText(GenerateSceneTree(size));
}

// The order of the arguments is a contract with SizeOf, which takes range 0 as objects and range 1
// as interactions.
void SceneSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "interactions"})->Args({200, 50})->Args({10000, 1000});
    b->Unit(benchmark::kMicrosecond);
}

SceneDocumentSize SizeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// The library may run a benchmark function several times while it settles the iteration count, so
// the text is kept per size. References handed out earlier stay valid when another size is added,
// because std::map does not move its elements.
const std::string& CachedSceneDocument(const benchmark::State& state) {
    static std::map<std::pair<int, int>, std::string> documents;
    const SceneDocumentSize size = SizeOf(state);
    // A new key gets an empty string first, which is filled in just below; a known key leaves the
    // stored text untouched.
    auto [it, added] = documents.try_emplace({size.objects, size.interactions});
    if (added)
        it->second = GenerateSceneDocument(size);
    return it->second;
}

}  // namespace orvana::bench
