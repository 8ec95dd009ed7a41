// The records of the scene document "Viewer.json" and of the scene lists, their JSON keys spelled
// as the Creator writes them, and the table of interaction kinds the loading and runtime code use.
// Units: metres, a left-handed frame with Y up, Euler angles in degrees (Z, then X, then Y).
#pragma once

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "src/records/json_serializable.h"

namespace orvana {

struct PlayerModel : JSONSerializeable<PlayerModel> {
    glm::vec3 position{};
    glm::vec3 rotation{};
    static constexpr auto Fields() {
        return std::make_tuple(Field("position", &PlayerModel::position),
                               Field("rotation", &PlayerModel::rotation));
    }
    bool operator==(const PlayerModel&) const = default;
};

struct LightingModel : JSONSerializeable<LightingModel> {
    glm::vec3 rotation{};
    static constexpr auto Fields() {
        return std::make_tuple(Field("rotation", &LightingModel::rotation));
    }
    bool operator==(const LightingModel&) const = default;
};

// The keys shared by placed objects and interactions; they come first in both.
struct ObjectModel : JSONSerializeable<ObjectModel> {
    int id = 0;
    std::string name;
    glm::vec3 position{};
    glm::vec3 rotation{};
    glm::vec3 scale{};
    static constexpr auto Fields() {
        return std::make_tuple(Field("id", &ObjectModel::id), Field("name", &ObjectModel::name),
                               Field("position", &ObjectModel::position),
                               Field("rotation", &ObjectModel::rotation),
                               Field("scale", &ObjectModel::scale));
    }
    bool operator==(const ObjectModel&) const = default;
};

// A 3D object taken from a packed asset archive; `name` is the asset's name inside it.
struct Object3DModel : JSONSerializeable<Object3DModel, ObjectModel> {
    std::string sourcePath;
    int version = 0;
    std::string theme;
    std::string category;
    bool IsPickupAble = false;
    bool EnablePhysic = false;
    float distancePick = 0;

    static constexpr float kDefaultHoldDistance = 1.5f;

    static constexpr auto Fields() {
        return std::tuple_cat(ObjectModel::Fields(),
                              std::make_tuple(Field("sourcePath", &Object3DModel::sourcePath),
                                              Field("version", &Object3DModel::version),
                                              Field("theme", &Object3DModel::theme),
                                              Field("category", &Object3DModel::category),
                                              Field("IsPickupAble", &Object3DModel::IsPickupAble),
                                              Field("EnablePhysic", &Object3DModel::EnablePhysic),
                                              Field("distancePick", &Object3DModel::distancePick)));
    }
    bool operator==(const Object3DModel&) const = default;

    // The archive holding the asset: sourcePath lower-cased, its last 7 characters removed when
    // it contains ".prefab" ("Models/Tree.prefab" -> "models/tree").
    std::string ArchivePath() const;
    // The distance at which a picked-up object is held; 0 stands for the default.
    float HoldDistance() const { return distancePick == 0 ? kDefaultHoldDistance : distancePick; }
};

// An interaction placed in space; `Type` is its kind (see InteractionKind), `data` its main
// parameter as plain text.
struct InteractionModel : JSONSerializeable<InteractionModel, ObjectModel> {
    int Type = 0;
    std::string data;
    std::string descriptions;
    bool IsInteractable = false;
    bool IsBranded = false;
    std::vector<int> LinkedObjectModel;

    static constexpr auto Fields() {
        return std::tuple_cat(
            ObjectModel::Fields(),
            std::make_tuple(Field("Type", &InteractionModel::Type),
                            Field("data", &InteractionModel::data),
                            Field("descriptions", &InteractionModel::descriptions),
                            Field("IsInteractable", &InteractionModel::IsInteractable),
                            Field("IsBranded", &InteractionModel::IsBranded),
                            Field("LinkedObjectModel", &InteractionModel::LinkedObjectModel)));
    }
    bool operator==(const InteractionModel&) const = default;

    // A stand point's index: `data` read as a decimal integer, -1 when empty or not a number.
    int StandPointIndex() const { return StandPointIndexOf(data); }
    // The same reading of any text: blanks around the number and a leading "+" are allowed.
    // Inline, so that the lesson checker reads "data" as the viewer does without linking it.
    static int StandPointIndexOf(std::string_view text) {
        auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        if (text.starts_with('+'))
            text.remove_prefix(1);
        int index = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return -1;
        return index;
    }
};

// Background music (and the unused sound effects): an audio asset inside an archive.
struct BGMModel : JSONSerializeable<BGMModel> {
    int id = 0;
    std::string name;
    glm::vec3 position{};
    glm::vec3 rotation{};
    std::string sourcePath;
    int version = 0;
    std::string theme;
    std::string category;
    static constexpr auto Fields() {
        return std::make_tuple(
            Field("id", &BGMModel::id), Field("name", &BGMModel::name),
            Field("position", &BGMModel::position), Field("rotation", &BGMModel::rotation),
            Field("sourcePath", &BGMModel::sourcePath), Field("version", &BGMModel::version),
            Field("theme", &BGMModel::theme), Field("category", &BGMModel::category));
    }
    bool operator==(const BGMModel&) const = default;

    // sourcePath lower-cased and cut at its last ".".
    std::string ArchivePath() const;
};

struct SkyModel : JSONSerializeable<SkyModel> {
    int id = 0;
    std::string name;
    std::string sourcePath;
    static constexpr auto Fields() {
        return std::make_tuple(Field("id", &SkyModel::id), Field("name", &SkyModel::name),
                               Field("sourcePath", &SkyModel::sourcePath));
    }
    bool operator==(const SkyModel&) const = default;

    // sourcePath lower-cased and cut at its last ".".
    std::string ArchivePath() const;
    // "clear sky" or "sky" in any letter case: the built-in default sky.
    bool SelectsDefaultSky() const { return SelectsDefaultSkyName(name); }
    // The same reading of any name. Inline, so that the lesson checker reads "name" as the
    // viewer does without linking it.
    static bool SelectsDefaultSkyName(std::string_view text) {
        auto is = [text](std::string_view word) {
            if (text.size() != word.size())
                return false;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char c = text[i];
                if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != word[i])
                    return false;
            }
            return true;
        };
        return is("clear sky") || is("sky");
    }
};

// A narration recording; its file name contains the decimal id of its information popup.
struct RecordedAudioModel : JSONSerializeable<RecordedAudioModel> {
    std::string audioIDName;
    std::string filePath;
    std::string audioType;
    static constexpr auto Fields() {
        return std::make_tuple(Field("audioIDName", &RecordedAudioModel::audioIDName),
                               Field("filePath", &RecordedAudioModel::filePath),
                               Field("audioType", &RecordedAudioModel::audioType));
    }
    bool operator==(const RecordedAudioModel&) const = default;
};

// An uploaded video file; its file name contains the decimal id of its interaction.
struct UploadedVideoModel : JSONSerializeable<UploadedVideoModel> {
    std::string videoIDName;
    std::string filePath;
    std::string videoType;
    static constexpr auto Fields() {
        return std::make_tuple(Field("videoIDName", &UploadedVideoModel::videoIDName),
                               Field("filePath", &UploadedVideoModel::filePath),
                               Field("videoType", &UploadedVideoModel::videoType));
    }
    bool operator==(const UploadedVideoModel&) const = default;
};

struct ImageModel : JSONSerializeable<ImageModel> {
    std::string imageName;
    std::string filePath;
    int imageOrder = 0;
    static constexpr auto Fields() {
        return std::make_tuple(Field("imageName", &ImageModel::imageName),
                               Field("filePath", &ImageModel::filePath),
                               Field("imageOrder", &ImageModel::imageOrder));
    }
    bool operator==(const ImageModel&) const = default;
};

// The images shown by one image gallery interaction (kind 5).
struct CustomImageModel : JSONSerializeable<CustomImageModel> {
    int interactionID = 0;
    std::vector<ImageModel> imageModel;
    static constexpr auto Fields() {
        return std::make_tuple(Field("interactionID", &CustomImageModel::interactionID),
                               Field("imageModel", &CustomImageModel::imageModel));
    }
    bool operator==(const CustomImageModel&) const = default;
};

// Everything placed in a scene.
struct AssetModel : JSONSerializeable<AssetModel> {
    std::vector<Object3DModel> objects;
    std::vector<InteractionModel> interactions;
    std::vector<BGMModel> bgms;
    std::vector<BGMModel> sfxs;
    SkyModel sky;
    std::vector<RecordedAudioModel> recordedAudios;
    std::vector<UploadedVideoModel> uploadedVideos;
    std::vector<CustomImageModel> customImages;
    static constexpr auto Fields() {
        return std::make_tuple(Field("objects", &AssetModel::objects),
                               Field("interactions", &AssetModel::interactions),
                               Field("bgms", &AssetModel::bgms), Field("sfxs", &AssetModel::sfxs),
                               Field("sky", &AssetModel::sky),
                               Field("recordedAudios", &AssetModel::recordedAudios),
                               Field("uploadedVideos", &AssetModel::uploadedVideos),
                               Field("customImages", &AssetModel::customImages));
    }
    bool operator==(const AssetModel&) const = default;
};

// The root of a scene document. Two scenes are the same scene when their uids are equal.
struct SceneModel : JSONSerializeable<SceneModel> {
    std::string name;
    std::string uid;
    std::string owner_uid;
    std::string author;
    std::string description;
    PlayerModel player;
    LightingModel lighting;
    AssetModel assets;
    static constexpr auto Fields() {
        return std::make_tuple(
            Field("name", &SceneModel::name), Field("uid", &SceneModel::uid),
            Field("owner_uid", &SceneModel::owner_uid), Field("author", &SceneModel::author),
            Field("description", &SceneModel::description), Field("player", &SceneModel::player),
            Field("lighting", &SceneModel::lighting), Field("assets", &SceneModel::assets));
    }

    bool Equals(const SceneModel& other) const { return uid == other.uid; }
    bool operator==(const SceneModel& other) const { return Equals(other); }
    // name - uid - author - description - owner_uid, then a line end (for logs).
    std::string ToString() const;
};

// The short description of a scene in scene lists and their saved copies. Two are the same scene
// when both name and author are equal.
struct SceneFacadeModel : JSONSerializeable<SceneFacadeModel> {
    std::string uid;
    std::string name;
    std::string owner_uid;
    std::string author;
    std::string description;

    SceneFacadeModel() = default;
    SceneFacadeModel(std::string sceneName, std::string authorName);

    static constexpr auto Fields() {
        return std::make_tuple(Field("uid", &SceneFacadeModel::uid),
                               Field("name", &SceneFacadeModel::name),
                               Field("owner_uid", &SceneFacadeModel::owner_uid),
                               Field("author", &SceneFacadeModel::author),
                               Field("description", &SceneFacadeModel::description));
    }

    bool Equals(const SceneFacadeModel& other) const {
        return name == other.name && author == other.author;
    }
    bool operator==(const SceneFacadeModel& other) const { return Equals(other); }
    // name - uid - author - description - owner_uid, then a line end.
    std::string ToString() const;
};

// The reply of video address resolution.
struct VideoModel : JSONSerializeable<VideoModel> {
    std::string url;
    static constexpr auto Fields() { return std::make_tuple(Field("url", &VideoModel::url)); }
    bool operator==(const VideoModel&) const = default;
};

// The interaction kinds, the values of InteractionModel::Type.
enum class InteractionKind : int {
    PopupInfo = 0,
    StandPoint = 1,
    YouTube360 = 2,
    YouTubeVideo = 3,
    Portal = 4,
    CustomImage = 5,
    UploadedVideo = 6,
    UploadedVideo360 = 7,
    Pickup = 8,
    ExplodingModel = 9,
};

struct InteractionKindInfo {
    InteractionKind kind;
    std::string_view description;
    // The object template the kind is made from; empty for kinds attached to objects instead.
    std::string_view templatePath;
};

inline constexpr std::array<InteractionKindInfo, 10> kInteractionKinds = {{
    {InteractionKind::PopupInfo, "information popup", "Prefabs/Interactions/PopupInfo New"},
    {InteractionKind::StandPoint, "stand point", "Prefabs/Interactions/StandPoint New"},
    {InteractionKind::YouTube360, "YouTube 360-degree video", "Prefabs/Interactions/YouTube 360"},
    {InteractionKind::YouTubeVideo, "YouTube video",
     "Prefabs/Interactions/YouTube Video Interaction"},
    {InteractionKind::Portal, "portal", "Prefabs/Interactions/Portal Interaction"},
    {InteractionKind::CustomImage, "image gallery", "Prefabs/Interactions/Custom Image"},
    {InteractionKind::UploadedVideo, "uploaded video", "Prefabs/Interactions/Uploaded Video"},
    {InteractionKind::UploadedVideo360, "uploaded 360-degree video",
     "Prefabs/Interactions/Uploaded Video360"},
    {InteractionKind::Pickup, "pickup", ""},
    {InteractionKind::ExplodingModel, "exploding model", ""},
}};

// The kind's entry for a Type value; none outside 0 to 9.
std::optional<InteractionKindInfo> FindInteractionKind(int type);

// The template an entry of "interactions" is made from; none for kinds 8 and 9 and for values
// outside 0 to 9, whose entries are skipped.
std::optional<std::string_view> InteractionTemplatePath(int type);

// Media are matched to their owner by containment of the owner's decimal id in the file name,
// so id 1 also matches "12.mp3".
bool FileNameContainsId(std::string_view fileName, int id);

// ASCII letters lower-cased, as archive paths and sky and music asset names are matched.
std::string LowerAscii(std::string_view text);

}  // namespace orvana
