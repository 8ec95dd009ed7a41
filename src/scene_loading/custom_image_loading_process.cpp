// The image step: each gallery's pictures fetched or verified, decoded once to accept them, and
// handed to placement by interaction id.
#include "src/scene_loading/custom_image_loading_process.h"

#include <set>
#include <system_error>
#include <utility>

#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"

namespace orvana {

// Brings the pictures of a scene's galleries onto the device and lists them by gallery id. Execute
// first starts early downloads for the pictures it expects to use, then goes through the galleries
// in order and finally has the cache verified. For a downloaded file, Install decodes it before
// putting it in place and leaves the decoded picture in installed_; Use takes it from there, lists
// the file and hands the picture on while the byte budget lasts. The two share that one slot, so
// Use has to follow the Install of the same item.
const MediaKindTexts CustomImageLoadingProcess::kTexts{
    .kind = "image",
    .folder = "SavedImages",
    .verifyingText = "Verifying Image Cache",
    .offlineText = "Load Image : ",
    .errorCategory = "Custom Image Error",
    .checksumErrorCategory = "Custom Image error",
    .fileNotExistName = "File Not Exist : ",
    .downloadErrorLog = "Custom Image Load Error : ",
    .maxBytes = std::size_t(64) << 20,
};

CustomImageLoadingProcess::CustomImageLoadingProcess(std::shared_ptr<AssetLoadData> data)
    : MediaLoadingProcess(std::move(data), kTexts) {}

engine::Task CustomImageLoadingProcess::Execute() {
    if (!data_->LoadedSceneInfo)
        co_return;
    const std::vector<CustomImageModel> sets = data_->LoadedSceneInfo->assets.customImages;
    SetOuterRing(static_cast<int>(sets.size()));
    // The pictures in the order the galleries hand them out: a repeated gallery id's are not.
    std::vector<MediaItem> entries;
    // Starts with the ids already listed, the same test that DownloadCustomImage makes through
    // emplace. With galleries 7, 9 and 7, only the first 7 and the 9 add entries for early
    // download.
    std::set<int> galleries;
    for (const auto& [id, images] : data_->DownloadedImagePaths)
        galleries.insert(id);
    for (const CustomImageModel& model : sets) {
        if (!galleries.insert(model.interactionID).second)
            continue;
        for (const ImageModel& image : model.imageModel)
            entries.push_back(ItemFor(image.imageName, model.interactionID, image.imageOrder));
    }
    // Not read again below; the local keeps the object alive through the loop and the cache check.
    const std::unique_ptr<EarlyDownloads> early = StartEntryDownloads(entries);
    for (const CustomImageModel& model : sets) {
        co_await DownloadCustomImage(model);
        // Repeated galleries count as well, since the ring was set up with the number of all sets.
        AddOuterProgress(1);
        AddProgress(1);
    }
    co_await VerifyCache();
}

engine::Task CustomImageLoadingProcess::DownloadCustomImage(CustomImageModel model) {
    // The emplace both tests for a repeated id and creates the empty list, so a gallery whose
    // pictures all fail still has an entry.
    if (!data_->DownloadedImagePaths.emplace(model.interactionID, std::vector<CustomImageData>{})
             .second) {
        for (const ImageModel& image : model.imageModel)
            ReportDropped(ItemFor(image.imageName), "repeated gallery id");
        co_return;
    }
    for (const ImageModel& image : model.imageModel)
        co_await HandleEntry(ItemFor(image.imageName, model.interactionID, image.imageOrder));
}

std::string CustomImageLoadingProcess::InstalledPath(const MediaItem& item) const {
    // A name without an extension is stored as PNG: "door" becomes "door.png", while "door.jpg"
    // stays as it is.
    return std::filesystem::path(item.savePath).has_extension() ? item.savePath
                                                                : item.savePath + ".png";
}

bool CustomImageLoadingProcess::Use(const MediaItem& item, const std::string& path, std::string*) {
    data_->DownloadedImagePaths[item.interactionId].emplace_back(item.interactionId, item.order,
                                                                 item.fileName, path);
    // A download was decoded to be accepted: its gallery shows that picture instead of decoding
    // the file once more, as far as the budget allows.
    std::shared_ptr<const engine::Texture> picture = std::exchange(installed_, nullptr);
    auto& handed = data_->DecodedPictures;
    // A path listed again gives back its earlier share of the budget first. Without this the total
    // would count both pictures, and the emplace below would keep the old one.
    if (auto earlier = handed.find(path); earlier != handed.end()) {
        handed_on_bytes_ -= earlier->second->rgba.size();
        handed.erase(earlier);
    }
    if (picture && handed_on_bytes_ + picture->rgba.size() <= kHandedOnBytes) {
        handed_on_bytes_ += picture->rgba.size();
        handed.emplace(path, std::move(picture));
    }
    return true;
}

std::string CustomImageLoadingProcess::Install(const MediaItem& item,
                                               const std::filesystem::path& staged,
                                               std::string* error) {
    engine::ReadFailure why = engine::ReadFailure::None;
    // The limit passed is 64 << 20, which is 67,108,864 bytes.
    std::optional<std::string> bytes = engine::ReadWholeFile(staged, kTexts.maxBytes, &why);
    if (!bytes) {
        *error = "Cannot read " + staged.string();
        return {};
    }
    std::string decodeError;
    // Decoding comes before anything is written to the final path, so a file that is not a
    // readable picture is refused and installs nothing.
    std::optional<engine::Texture> texture = engine::ImageCodec::Decode(*bytes, &decodeError);
    if (!texture) {
        *error = item.fileName + ": " + decodeError;
        return {};
    }
    std::string path;
    // A name with an extension keeps the downloaded bytes through the base class; one without is
    // encoded again, so that its content matches the ".png" added to its name.
    if (std::filesystem::path(item.savePath).has_extension()) {
        path = MediaLoadingProcess::Install(item, staged, error);
    } else {
        std::optional<std::string> png = engine::ImageCodec::EncodePng(*texture, &decodeError);
        if (!png) {
            *error = item.fileName + ": " + decodeError;
            return {};
        }
        path = InstalledPath(item);
        if (std::string writeError =
                engine::WriteFileAtomically(path, *png, engine::FileDurability::ServerCopy);
            !writeError.empty()) {
            *error = writeError;
            return {};
        }
    }
    // Set only once the file is in place. The texture is moved last because EncodePng still needs
    // it above.
    if (!path.empty())
        installed_ = std::make_shared<const engine::Texture>(std::move(*texture));
    return path;
}

}  // namespace orvana
