// The validate command: which lessons to check, the archives they name, the report and the exit
// status.
#include "tools/orvana-pack/validate.h"

#include <algorithm>
#include <map>

#include "engine/assets/asset_archive.h"
#include "engine/codec/safe_path.h"
#include "engine/storage/file_io.h"
#include "src/scene_loading/scene_model.h"
#include "tools/orvana-pack/pack.h"

namespace orvanapack {
namespace {

namespace fs = std::filesystem;
using engine::AssetArchive;

// Checks the lessons of a content folder against the packed archives they refer to, and reports
// the result as lines and an exit status. Validate opens a shelf over the archive folder and lends
// it to CheckLessons, which can ask it for models, music and skies. Each question goes through one
// lookup that tries the manifest, the archive, the asset's name and finally a real load, and
// answers with the first step that fails. Opened archives are kept by the shelf, so repeated
// questions do not read the files again.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

using Answer = orvana::lesson_check::ArchiveShelf::Answer;

class PackedArchiveShelf final : public orvana::lesson_check::ArchiveShelf {
public:
    // A missing manifest does not make construction fail. The reason is kept, and each later
    // lookup answers with it.
    explicit PackedArchiveShelf(fs::path folder) : folder_(std::move(folder)) {
        std::string why;
        manifest_ = ReadManifest(folder_, why);
        if (!manifest_)
            unusable_ = "the archive set " + (folder_ / kPlatform).string() +
                        " has no usable manifest (" + why + ")";
    }

    // A temporary model object works out the archive path, so the rule for it stays in one place.
    // The object's name is looked up exactly as the lesson writes it.
    Answer FindObject(std::string_view sourcePath, std::string_view name) const override {
        orvana::Object3DModel object;
        object.sourcePath = std::string(sourcePath);
        return Find(object.ArchivePath(), name, name, AssetArchive::Kind::Model, "model");
    }

    // Audio clips are looked up in lower case, so "Rain" finds the clip "rain"; the original
    // spelling is passed along for the message.
    Answer FindMusic(std::string_view sourcePath, std::string_view name) const override {
        orvana::BGMModel music;
        music.sourcePath = std::string(sourcePath);
        return Find(music.ArchivePath(), name, orvana::LowerAscii(name),
                    AssetArchive::Kind::AudioClip, "audio clip");
    }

    Answer FindSky(std::string_view sourcePath, std::string_view name) const override {
        orvana::SkyModel sky;
        sky.sourcePath = std::string(sourcePath);
        return Find(sky.ArchivePath(), name, orvana::LowerAscii(name), AssetArchive::Kind::Material,
                    "material");
    }

private:
    // `shown` is the document's name, `asset` the name the viewer looks up.
    Answer Find(const std::string& archive_name, std::string_view shown, std::string_view asset,
                AssetArchive::Kind kind, const char* noun) const {
        // Answers that concern the asset itself carry true as their second value; those given
        // before an archive could be opened leave it out.
        if (!manifest_)
            return {"cannot be looked up: " + unusable_};
        const std::string archive_text = "archive " + Quoted(archive_name);
        // An empty hash is how the manifest shows that it does not list the name.
        if (manifest_->GetAssetBundleHash(archive_name).empty())
            return {"names the " + archive_text + ", which is not in the manifest"};
        std::string why;
        AssetArchive* archive = Open(archive_name, why);
        if (!archive)
            return {"names the " + archive_text + ", which cannot be opened: " + why};
        // Only assets of the wanted kind are collected, so a texture named "sky" does not satisfy
        // a search for a material "sky". The names are quoted already because the message lists
        // them.
        std::vector<std::string> held;
        for (const AssetArchive::Entry& entry : archive->Entries()) {
            if (entry.kind == kind)
                held.push_back(Quoted(entry.assetName));
        }
        if (std::find(held.begin(), held.end(), Quoted(asset)) == held.end()) {
            std::string list;
            for (const std::string& name : held)
                list += (list.empty() ? "" : ", ") + name;
            // Both spellings appear when they differ, as in "Rain" (matched as "rain").
            const std::string name = shown == asset
                                         ? Quoted(asset)
                                         : Quoted(shown) + " (matched as " + Quoted(asset) + ")";
            return {name + " is not " + (std::string(noun) == "audio clip" ? "an " : "a ") + noun +
                        " of the " + archive_text +
                        (held.empty() ? "" : " (it holds " + list + ")"),
                    true};
        }
        bool loaded = false;
        switch (kind) {
            case AssetArchive::Kind::Model:
                loaded = archive->LoadModel(asset, &why) != nullptr;
                break;
            case AssetArchive::Kind::AudioClip:
                loaded = archive->LoadAudioClip(asset, &why) != nullptr;
                break;
            // Stands for materials: the three callers pass no kind but Model, AudioClip and
            // Material.
            default:
                loaded = archive->LoadMaterial(asset, &why) != nullptr;
                break;
        }
        // An empty answer means that the asset was found and loaded.
        if (loaded)
            return {};
        return {
            Quoted(asset) + ": the " + noun + " of the " + archive_text + " does not load: " + why,
            true};
    }

    // Archives stay open for the run, as in the viewer; a failure is remembered too.
    AssetArchive* Open(const std::string& name, std::string& why) const {
        auto found = opened_.find(name);
        if (found == opened_.end()) {
            std::shared_ptr<AssetArchive> archive;
            std::string failure;
            // Tested before the join, because an absolute name would replace the folder in the
            // path and ".." could lead out of it.
            if (!engine::IsSafeRelativePath(name)) {
                failure = "its name is not a safe relative path";
            } else if (auto bytes = engine::ReadWholeFile(folder_ / name)) {
                archive = AssetArchive::OpenBytes(std::move(*bytes), &failure);
            } else {
                failure = "no readable file at " + (folder_ / name).string();
            }
            if (archive)
                archive->SetName(name);
            // Failures are stored as a null archive with their reason, so a broken archive is read
            // once and gives the same answer each time.
            found = opened_.emplace(name, std::make_pair(archive, failure)).first;
        }
        why = found->second.second;
        // The map keeps ownership and its entries are not erased, so the pointer is valid for as
        // long as the shelf lives.
        return found->second.first.get();
    }

    fs::path folder_;
    std::shared_ptr<const engine::AssetBundleManifest> manifest_;
    std::string unusable_;
    // Mutable because the lookups are const but fill it on first use. No lock guards it, so a
    // shelf must not be shared between threads.
    mutable std::map<std::string, std::pair<std::shared_ptr<AssetArchive>, std::string>> opened_;
};

}  // namespace

std::unique_ptr<orvana::lesson_check::ArchiveShelf> OpenArchiveShelf(const fs::path& folder) {
    return std::make_unique<PackedArchiveShelf>(folder);
}

int Validate(const fs::path& data, const ValidateOptions& options, std::ostream& out) {
    const fs::path folder = options.archives.empty()
                                ? data / "storage/orvana-lab/AssetBundles/v1/Android"
                                : options.archives;
    const auto shelf = OpenArchiveShelf(folder);
    orvana::lesson_check::LessonCheckOptions check;
    check.scene = options.scene;
    // Only borrowed: `shelf` has to stay alive until CheckLessons returns.
    check.archives = shelf.get();
    const orvana::lesson_check::LessonCheckReport report =
        orvana::lesson_check::CheckLessons(data, check);
    for (const auto& problem : report.problems)
        out << problem.ToString() << "\n";
    out << "orvana-pack: " << orvana::lesson_check::Summary(report) << "\n";
    // Errors outrank warnings: one error and three warnings give 2, while three warnings alone
    // give 1 when strict and 0 otherwise.
    if (report.errors > 0)
        return 2;
    return options.strict && report.warnings > 0 ? 1 : 0;
}

}  // namespace orvanapack
