// Each source file is checked as the viewer will read it (models, images, sound) before it is
// packed, so a bad file fails the build of the archives rather than a lesson.
#include "tools/orvana-pack/pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/assets/archive_writer.h"
#include "engine/assets/asset_archive.h"
#include "engine/assets/model_loader.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/image/image_codec.h"

namespace orvanapack {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ReadFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Checks one source file as the viewer will read it; empty when sound.
std::string CheckSource(const fs::path& file, const std::string& bytes,
                        const std::vector<std::string>& siblings) {
    std::string ext = Lower(file.extension().string());
    std::string stem = file.stem().string();
    std::string why;
    if (ext == ".glb") {
        if (!engine::ModelLoader::LoadGlb(bytes, stem, &why))
            return "unreadable model: " + why;
    } else if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        if (!engine::ImageCodec::Decode(bytes, &why))
            return "undecodable image: " + why;
    } else if (ext == ".mp3") {
        if (stem != Lower(stem))
            return "audio names are matched in lower case; rename the file in lower case";
        if (!engine::Mp3Decoder::Decode(bytes, stem, &why))
            return "undecodable sound: " + why;
    } else if (ext == ".json") {
        if (stem != Lower(stem))
            return "material names are matched in lower case; rename the file in lower case";
        nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return "a material must be a JSON object";
        if (doc.contains("texture")) {
            if (!doc["texture"].is_string())
                return "\"texture\" must name an image file of the same folder";
            std::string texture = doc["texture"].get<std::string>();
            if (std::find(siblings.begin(), siblings.end(), texture) == siblings.end())
                return "the texture \"" + texture + "\" is not in the folder";
        }
    } else {
        return "unsupported kind of file (use .glb, .json, .png, .jpg or .mp3)";
    }
    return {};
}

}  // namespace

PackResult Pack(const fs::path& source, const fs::path& out) {
    PackResult result;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        result.errors.push_back(source.string() + ": not a folder");
        return result;
    }
    // Catalogue items: every folder that holds files, keyed by its lower-case path.
    std::map<std::string, std::vector<fs::path>> items;
    std::vector<fs::path> folders{source};
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory())
            folders.push_back(it->path());
    }
    if (ec)
        result.errors.push_back(source.string() + ": " + ec.message());
    for (const fs::path& folder : folders) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
        }
        if (files.empty())
            continue;
        if (folder == source) {
            result.errors.push_back(source.string() + ": files belong in item folders");
            continue;
        }
        std::string name = Lower(fs::relative(folder, source).generic_string());
        if (name == Lower(kPlatform) || items.count(name)) {
            result.errors.push_back(folder.string() + ": archive name \"" + name + "\" is taken");
            continue;
        }
        std::sort(files.begin(), files.end());
        items[name] = std::move(files);
    }
    for (const auto& [name, files] : items) {
        for (const auto& [other, unused] : items) {
            if (other.size() > name.size() && other.compare(0, name.size() + 1, name + "/") == 0)
                result.errors.push_back("archive \"" + name + "\" would be a folder of \"" + other +
                                        "\"; keep files out of folders with items");
        }
    }

    std::map<std::string, std::string> archives;  // name -> bytes
    for (const auto& [name, files] : items) {
        std::vector<std::string> siblings;
        for (const auto& f : files)
            siblings.push_back(f.filename().string());
        engine::ArchiveWriter writer;
        for (const fs::path& file : files) {
            std::string bytes;
            if (!ReadFile(file, bytes)) {
                result.errors.push_back(file.string() + ": cannot be read");
                continue;
            }
            std::string why = CheckSource(file, bytes, siblings);
            if (!why.empty()) {
                result.errors.push_back(file.string() + ": " + why);
                continue;
            }
            writer.Add(file.filename().string(), std::move(bytes));
        }
        archives[name] = writer.Bytes();
    }
    if (!result.Ok())
        return result;

    engine::AssetBundleManifest manifest;
    for (const auto& [name, bytes] : archives) {
        manifest.Add(name, engine::AssetBundleManifest::VersionHashOf(bytes));
        result.archives.push_back(name);
    }
    engine::ArchiveWriter manifest_writer;
    manifest_writer.Add(std::string(engine::AssetBundleManifest::kAssetName) + ".json",
                        manifest.ToJson());
    archives[kPlatform] = manifest_writer.Bytes();
    for (const auto& [name, bytes] : archives) {
        fs::path target = out / name;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file << bytes;
        if (!file)
            result.errors.push_back(target.string() + ": cannot be written");
    }
    return result;
}

std::vector<std::string> Check(const fs::path& folder, std::ostream& listing) {
    std::vector<std::string> problems;
    std::string why;
    auto manifest_archive = engine::AssetArchive::Open(folder / kPlatform, &why);
    std::shared_ptr<const engine::AssetBundleManifest> manifest;
    if (manifest_archive)
        manifest = manifest_archive->LoadManifest(&why);
    if (!manifest) {
        problems.push_back(std::string(kPlatform) + ": " + why);
        return problems;
    }
    for (const std::string& name : manifest->GetAllAssetBundles()) {
        std::string bytes;
        if (!ReadFile(folder / name, bytes)) {
            problems.push_back(name + ": listed in the manifest but missing");
            continue;
        }
        if (engine::AssetBundleManifest::VersionHashOf(bytes) != manifest->GetAssetBundleHash(name))
            problems.push_back(name + ": its hash differs from the manifest's");
        auto archive = engine::AssetArchive::OpenBytes(std::move(bytes), &why);
        if (!archive) {
            problems.push_back(name + ": " + why);
            continue;
        }
        archive->SetName(name);
        for (const auto& entry : archive->Entries()) {
            bool loaded = false;
            switch (entry.kind) {
                case engine::AssetArchive::Kind::Model:
                    loaded = archive->LoadModel(entry.assetName, &why) != nullptr;
                    break;
                case engine::AssetArchive::Kind::Material:
                    loaded = archive->LoadMaterial(entry.assetName, &why) != nullptr;
                    break;
                case engine::AssetArchive::Kind::AudioClip:
                    loaded = archive->LoadAudioClip(entry.assetName, &why) != nullptr;
                    break;
                case engine::AssetArchive::Kind::Texture:
                    loaded = archive->LoadTexture(entry.assetName, &why) != nullptr;
                    break;
                default:
                    why = "not an asset kind the viewer reads";
                    break;
            }
            listing << name << ": " << entry.assetName << " (" << engine::ToString(entry.kind)
                    << ")\n";
            if (!loaded)
                problems.push_back(name + ": " + entry.entryName + ": " + why);
        }
    }
    return problems;
}

}  // namespace orvanapack
