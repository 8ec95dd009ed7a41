// Each source file is checked as the viewer will read it (models, images, sound) before it is
// packed, so a bad file fails the build of the archives rather than a lesson.
#include "tools/orvana-pack/pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/archive_writer.h"
#include "engine/assets/asset_archive.h"
#include "engine/assets/model_loader.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/codec/safe_path.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"
#include "tools/orvana-pack/gltf_embed.h"

namespace orvanapack {

namespace fs = std::filesystem;

namespace {

// Turns a tree of item folders into archives, and reads a built set back to prove it loads. Pack
// converts the .gltf models first, then groups the remaining files by folder, checks each one and
// builds the archives in memory, so that one error anywhere stops it before the first write. Check
// goes the other way, from the manifest to each archive and its assets. ReadManifest serves both
// Check and a build that adds to an existing set. Problems are collected as lines rather than
// thrown, so one run can report many.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Files are read only when they are regular: a FIFO in a folder is never waited on.
bool ReadFile(const fs::path& path, std::string& bytes, std::string* why = nullptr) {
    // The limit is 2^31 bytes, or 2 GiB. On failure `bytes` keeps its old content, and on success
    // `why` is left untouched.
    engine::ReadFailure failure = engine::ReadFailure::None;
    auto read = engine::ReadWholeFile(path, std::size_t(1) << 31, &failure);
    if (!read) {
        if (why)
            *why = failure == engine::ReadFailure::NotRegularFile ? "not a regular file"
                   : failure == engine::ReadFailure::TooLarge     ? "too large"
                                                                  : "cannot be read";
        return false;
    }
    bytes = std::move(*read);
    return true;
}

// A name as it can stand in a line of output: control characters (NUL among them) escaped.
std::string NameForLine(const std::string& name) {
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            // An escape is four characters and a NUL, so eight bytes are enough: a line feed (10)
            // becomes \x0a and cannot split the output line.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Checks one source file as the viewer will read it; empty when sound.
std::string CheckSource(const fs::path& file, const std::string& bytes,
                        const std::vector<std::string>& siblings) {
    // The extension is compared in lower case, so "Oak.PNG" counts as a .png, while the stem keeps
    // its case for the name rules below.
    std::string ext = Lower(file.extension().string());
    std::string stem = file.stem().string();
    std::string why;
    // A .gltf never gets here under its own extension: Pack passes the converted bytes with the
    // entry name already changed to .glb.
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
        // With exceptions turned off, malformed text gives a discarded value, which the next test
        // refuses together with arrays and plain values.
        nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return "a material must be a JSON object";
        if (doc.contains("texture")) {
            if (!doc["texture"].is_string())
                return "\"texture\" must name an image file of the same folder";
            std::string texture = doc["texture"].get<std::string>();
            // The match is exact, extension and case included: "Wood.png" does not find
            // "wood.png". The siblings are the item's own files, without those a .gltf has
            // embedded.
            if (std::find(siblings.begin(), siblings.end(), texture) == siblings.end())
                return "the texture \"" + texture + "\" is not in the folder";
        }
    } else {
        return "unsupported kind of file (use .glb, .gltf, .json, .png, .jpg or .mp3)";
    }
    return {};
}

}  // namespace

std::shared_ptr<const engine::AssetBundleManifest> ReadManifest(const fs::path& folder,
                                                                std::string& why) {
    // Each step runs only if the one before it worked, so `why` tells of the first failure:
    // reading the file, opening the archive or loading its manifest.
    std::string bytes;
    std::shared_ptr<engine::AssetArchive> archive;
    if (ReadFile(folder / kPlatform, bytes, &why))
        archive = engine::AssetArchive::OpenBytes(std::move(bytes), &why);
    return archive ? archive->LoadManifest(&why) : nullptr;
}

namespace {

// The archives an earlier build wrote to `out`: its manifest's names and hashes, in order.
bool ReadExistingManifest(const fs::path& out, std::map<std::string, std::string>& listed,
                          PackResult& result) {
    if (!fs::exists(out / kPlatform))
        return true;  // nothing to add to yet
    std::string why;
    const auto manifest = ReadManifest(out, why);
    if (!manifest) {
        result.errors.push_back((out / kPlatform).string() + ": no manifest to add to: " + why);
        return false;
    }
    for (const std::string& name : manifest->GetAllAssetBundles()) {
        // A refused name becomes an error but the loop goes on, so every such name is reported
        // before the build stops.
        if (!engine::IsSafeRelativePath(name)) {
            result.errors.push_back((out / kPlatform).string() + ": the listed name \"" + name +
                                    "\" is not a safe archive name");
            continue;
        }
        listed[name] = manifest->GetAssetBundleHash(name);
    }
    // Errors the caller had collected earlier count here too, so they also end an adding build at
    // this point.
    return result.Ok();
}

}  // namespace

// Works in passes over the same folder list: convert models, form items, check names, build
// archives, write. Errors add up in `result`, and the writes begin only while there are none.
PackResult Pack(const fs::path& source, const fs::path& out, const PackOptions& options) {
    PackResult result;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        result.errors.push_back(source.string() + ": not a folder");
        return result;
    }
    // The source folder itself is in the list so that files lying directly in it are noticed and
    // refused, rather than silently left out.
    std::vector<fs::path> folders{source};
    // The walk does not descend into linked folders, though a link to a folder is itself listed,
    // because is_directory follows links. An error ends the loop and is reported after it.
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory())
            folders.push_back(it->path());
    }
    if (ec)
        result.errors.push_back(source.string() + ": " + ec.message());
    // Directory order is unspecified, so the sort is what keeps the archive bytes the same from
    // run to run. Names starting with a dot are skipped.
    auto files_of = [&](const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    };

    // A .gltf becomes one binary glTF; the buffers and pictures it names are its, not entries.
    std::map<fs::path, std::string> converted;
    // Canonical paths, so that a file is recognised however its path was spelled. This pass must
    // cover all folders before items are formed: "chair/a.gltf" may name "chair/img/b.png", which
    // belongs to another folder of the list.
    std::set<fs::path> used;
    for (const fs::path& folder : folders) {
        for (const fs::path& file : files_of(folder)) {
            if (Lower(file.extension().string()) != ".gltf")
                continue;
            std::string text;
            if (!ReadFile(file, text)) {
                result.errors.push_back(file.string() + ": cannot be read");
                continue;
            }
            EmbeddedGltf embedded = EmbedGltf(file, text);
            // Taken over before the error test, so that the buffers of a model that failed are not
            // reported again as unsupported files.
            used.insert(embedded.used.begin(), embedded.used.end());
            if (!embedded.error.empty()) {
                // Reported once, as the model's fault; it is no entry of its own.
                result.errors.push_back(file.string() + ": " + embedded.error);
                used.insert(fs::weakly_canonical(file, ec));
                continue;
            }
            converted[file] = std::move(embedded.glb);
        }
    }

    // Catalogue items: every folder that holds files, keyed by its lower-case path.
    std::map<std::string, std::vector<fs::path>> items;
    // A folder whose files were all embedded by models ends up empty here and gives no archive.
    for (const fs::path& folder : folders) {
        std::vector<fs::path> files;
        for (const fs::path& file : files_of(folder)) {
            if (!used.count(fs::weakly_canonical(file, ec)))
                files.push_back(file);
        }
        if (files.empty())
            continue;
        if (folder == source) {
            result.errors.push_back(source.string() + ": files belong in item folders");
            continue;
        }
        std::string name = Lower(fs::relative(folder, source).generic_string());
        // Two folders that differ only in case, such as "Chairs" and "chairs", give the same name;
        // the second is refused. The manifest's own name is reserved in any case.
        if (name == Lower(kPlatform) || items.count(name)) {
            result.errors.push_back(folder.string() + ": archive name \"" + name + "\" is taken");
            continue;
        }
        items[name] = std::move(files);
    }

    // Starts with the kept archives when adding, and is empty otherwise. Hashes of this build's
    // archives later overwrite those of the same name.
    std::map<std::string, std::string> listed;  // name -> hash, in the manifest
    if (options.add && !ReadExistingManifest(out, listed, result))
        return result;
    // Names old and new together, since a new item can collide with a kept archive as well as with
    // another item.
    std::set<std::string> names;
    for (const auto& [name, hash] : listed)
        names.insert(name);
    for (const auto& [name, files] : items)
        names.insert(name);
    for (const std::string& name : names) {
        for (const std::string& other : names) {
            // An archive is a file, so it cannot also be a folder on the way to another one. For
            // "chairs" the first seven characters of "chairs/oak" equal "chairs/" and clash, while
            // "chairs2" does not. Pairs of two kept archives are passed over.
            if (other.size() > name.size() && other.compare(0, name.size() + 1, name + "/") == 0 &&
                (items.count(name) || items.count(other)))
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
        std::set<std::string> entries;
        for (const fs::path& file : files) {
            std::string bytes;
            fs::path entry = file.filename();
            // The path is the key files_of gave in the first pass, so the lookup finds the
            // converted model. Only the entry name changes; messages still show the source file.
            if (auto glb = converted.find(file); glb != converted.end()) {
                bytes = glb->second;
                entry.replace_extension(".glb");
            } else if (!ReadFile(file, bytes)) {
                result.errors.push_back(file.string() + ": cannot be read");
                continue;
            }
            std::string why = CheckSource(entry, bytes, siblings);
            if (!why.empty()) {
                result.errors.push_back(file.string() + ": " + why);
                continue;
            }
            // Catches a "chair.glb" beside a "chair.gltf", which both become "chair.glb". The sort
            // puts the .glb first, so the .gltf is the one reported.
            if (!entries.insert(entry.string()).second) {
                result.errors.push_back(file.string() + ": a second \"" + entry.string() +
                                        "\" in the same archive");
                continue;
            }
            writer.Add(entry.string(), std::move(bytes));
        }
        archives[name] = writer.Bytes();
    }
    // Archives may have been built without their bad files by now; returning here discards them
    // and leaves `out` as it was.
    if (!result.Ok())
        return result;

    for (const auto& [name, bytes] : archives) {
        listed[name] = engine::AssetBundleManifest::VersionHashOf(bytes);
        result.archives.push_back(name);
    }
    engine::AssetBundleManifest manifest;
    for (const auto& [name, hash] : listed) {
        manifest.Add(name, hash);
        result.listed.push_back(name);
        // A kept archive was not rebuilt, so its file has to be there already. If it is not, it
        // stays listed and only a warning is given.
        if (!archives.count(name) && !fs::is_regular_file(out / name, ec))
            result.warnings.push_back((out / name).string() +
                                      ": listed in the manifest but missing; pack it again");
    }
    engine::ArchiveWriter manifest_writer;
    manifest_writer.Add(std::string(engine::AssetBundleManifest::kAssetName) + ".json",
                        manifest.ToJson());
    // The archives first, the manifest last: a device never reads a manifest whose archives
    // are not written yet.
    archives[kPlatform] = manifest_writer.Bytes();
    // The order is kept apart from the map because the map would sort "Android" before lower-case
    // names and write the manifest too early.
    std::vector<std::string> order = result.archives;
    order.push_back(kPlatform);
    for (const std::string& name : order) {
        const fs::path target = out / name;
        if (const std::string why = engine::WriteFileAtomically(target, archives[name]);
            !why.empty())
            result.errors.push_back(target.string() + ": cannot be written: " + why);
    }
    return result;
}

// Goes on after a bad archive or asset so that one run lists all it can; only an unusable manifest
// ends it at once.
std::vector<std::string> Check(const fs::path& folder, std::ostream& listing) {
    std::vector<std::string> problems;
    std::string why;
    std::string bytes;
    const auto manifest = ReadManifest(folder, why);
    if (!manifest) {
        problems.push_back(std::string(kPlatform) + ": " + why);
        return problems;
    }
    for (const std::string& name : manifest->GetAllAssetBundles()) {
        // The names are the manifest's, so untrusted: only a relative path of plain parts (the
        // rule the viewer applies) is looked up, inside the folder.
        if (!engine::IsSafeRelativePath(name)) {
            problems.push_back(NameForLine(name) +
                               ": refused: not a safe archive name (a relative path of plain "
                               "parts, without \"..\", \"\\\" or control characters)");
            continue;
        }
        if (!ReadFile(folder / name, bytes, &why)) {
            // The text compared is the one ReadFile sets for a general failure, so the two must
            // change together. A file that exists but cannot be read is reported as missing too.
            problems.push_back(name + ": listed in the manifest but " +
                               (why == "cannot be read" ? std::string("missing") : why));
            continue;
        }
        // The hash has to be taken before the bytes are moved into the archive below. A mismatch
        // is reported, yet the assets are still loaded.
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
                    // `loaded` stays false for such an entry, so this text becomes its problem
                    // line.
                    why = "not an asset kind the viewer reads";
                    break;
            }
            // Written for failed assets as well, so the listing shows the full content of the
            // archive.
            listing << name << ": " << entry.assetName << " (" << engine::ToString(entry.kind)
                    << ")\n";
            if (!loaded)
                problems.push_back(name + ": " + entry.entryName + ": " + why);
        }
    }
    return problems;
}

}  // namespace orvanapack
