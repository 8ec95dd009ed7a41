// Text forms of the scene records and the small readings of their keys: archive paths, the
// interaction kinds' templates and media-to-owner matching.
#include "src/scene_loading/scene_model.h"

#include <algorithm>

namespace orvana {

// Turns scene records into the small values that loading code works with: archive paths, one-line
// text forms, interaction table rows and id matches. Paths pass through LowerAscii first, so
// differences in ASCII letter case vanish before an extension is cut. InteractionTemplatePath
// builds on FindInteractionKind, which does the range check for both. The functions share no state
// and can be called in any order.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return lower;
}

namespace {

// Lower-cased and cut at the last ".", as the archive paths of music and skies are written.
std::string ArchivePathWithoutExtension(std::string_view sourcePath) {
    std::string lower = LowerAscii(sourcePath);
    // Only the last dot counts: "Music/Calm.Night.mp3" becomes "music/calm.night". A path without
    // a dot is only lower-cased.
    if (const auto dot = lower.rfind('.'); dot != std::string::npos)
        lower.resize(dot);
    return lower;
}

template <class Facade>
std::string JoinTextForm(const Facade& scene) {
    return scene.name + " - " + scene.uid + " - " + scene.author + " - " + scene.description +
           " - " + scene.owner_uid + "\n";
}

}  // namespace

std::string Object3DModel::ArchivePath() const {
    std::string lower = LowerAscii(sourcePath);
    if (lower.find(".prefab") != std::string::npos)
        lower.resize(lower.size() - 7);
    return lower;
}

std::string BGMModel::ArchivePath() const {
    return ArchivePathWithoutExtension(sourcePath);
}

std::string SkyModel::ArchivePath() const {
    return ArchivePathWithoutExtension(sourcePath);
}

std::string SceneModel::ToString() const {
    return JoinTextForm(*this);
}

SceneFacadeModel::SceneFacadeModel(std::string sceneName, std::string authorName)
    : name(std::move(sceneName)), author(std::move(authorName)) {}

std::string SceneFacadeModel::ToString() const {
    return JoinTextForm(*this);
}

std::optional<InteractionKindInfo> FindInteractionKind(int type) {
    // The check comes before the cast because a negative type would turn into a huge index. The
    // type is used directly as the row number, so the rows of kInteractionKinds must stay in enum
    // order.
    if (type < 0 || type >= static_cast<int>(kInteractionKinds.size()))
        return std::nullopt;
    return kInteractionKinds[static_cast<std::size_t>(type)];
}

std::optional<std::string_view> InteractionTemplatePath(int type) {
    const std::optional<InteractionKindInfo> info = FindInteractionKind(type);
    // Kinds 8 and 9 have a row but an empty path, so they end up like an unknown type: no
    // template.
    if (!info || info->templatePath.empty())
        return std::nullopt;
    return info->templatePath;
}

bool FileNameContainsId(std::string_view fileName, int id) {
    return fileName.find(std::to_string(id)) != std::string_view::npos;
}

}  // namespace orvana
