// Reads the .gltf, gathers its buffers and pictures into one binary chunk with new views, and
// writes the .glb container; refuses names outside the folder and sizes past the caps.
#include "tools/orvana-pack/gltf_embed.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

#include "engine/codec/base64.h"
#include "engine/codec/json_text_positions.h"
#include "engine/codec/percent_encoding.h"
#include "engine/codec/safe_path.h"
#include "engine/storage/file_io.h"

namespace orvanapack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Turns a .gltf document and the files it refers to into one .glb held in memory. EmbedGltf guards
// Embed, which fetches each buffer and picture through ReadUri, appends their bytes to one binary
// string and rewrites the JSON to point into it; PackGlb then frames both parts. The order
// matters: buffers are gathered first because the existing views are shifted by their start
// positions, and pictures come last because the views they add already hold final offsets.
struct Payload {
    std::string bytes;
    std::string media_type;  // of a data: URI; empty for a file
};

// Compares whole path parts, so "/models/ab" is not inside "/models/a", as a comparison of text
// prefixes would have it. Both paths must be resolved beforehand.
bool Inside(const fs::path& root, const fs::path& file) {
    auto [root_end, file_end] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return root_end == root.end();
}

// What a uri names, or none with `why` set.
std::optional<Payload> ReadUri(const fs::path& folder, const std::string& uri,
                               std::size_t max_bytes, std::vector<fs::path>& used,
                               std::string& why) {
    if (uri.starts_with("data:")) {
        const auto comma = uri.find(',');
        // For "data:image/png;base64,AAAA" this is "image/png;base64". Without a comma it is
        // empty, and the next test refuses the uri.
        const std::string head = uri.substr(5, comma == std::string::npos ? 0 : comma - 5);
        if (comma == std::string::npos || !head.ends_with(";base64")) {
            why = "only base64 data: URIs are read";
            return std::nullopt;
        }
        // Four base64 characters carry three bytes, so 4000 characters count as 3000. Testing the
        // estimate refuses an oversized uri before memory is spent on decoding it.
        if ((uri.size() - comma - 1) / 4 * 3 > max_bytes) {
            why = "a data: URI may hold at most " + std::to_string(max_bytes) + " bytes";
            return std::nullopt;
        }
        auto bytes = engine::Base64Decode(std::string_view(uri).substr(comma + 1));
        if (!bytes) {
            why = "its base64 does not decode";
            return std::nullopt;
        }
        // The 7 is the length of ";base64"; what remains is the media type.
        return Payload{std::move(*bytes), head.substr(0, head.size() - 7)};
    }
    // Decoding comes before the path tests, so that "%2e%2e/" is judged as "../".
    const auto decoded = engine::PercentDecode(uri);
    if (!decoded) {
        why = "a malformed %-escape";
        return std::nullopt;
    }
    const std::string& path = *decoded;
    const auto colon = path.find(':');
    if (colon != std::string::npos && path.find('/') > colon) {
        why = "only files of the model's folder and data: URIs are read";
        return std::nullopt;
    }
    if (path.starts_with('/')) {
        why = "an absolute path; name a file of the model's folder";
        return std::nullopt;
    }
    // Matches ".." only as a whole part of the path, so a name like "a..b.bin" passes.
    if (path == ".." || path.starts_with("../") || path.find("/../") != std::string::npos ||
        path.ends_with("/..")) {
        why = "\"..\" climbs out of the model's folder";
        return std::nullopt;
    }
    if (!engine::IsSafeRelativePath(path)) {
        why = "not a plain relative path (no \"\\\", control characters or empty parts)";
        return std::nullopt;
    }
    std::error_code error;
    // Resolving follows symbolic links, which the tests on the text cannot see: a link in the
    // folder may lead elsewhere. The weak form accepts a file that does not exist, which leaves
    // that case to the read below and its own message.
    const fs::path root = fs::weakly_canonical(folder, error);
    const fs::path file = fs::weakly_canonical(folder / path, error);
    if (error || !Inside(root, file)) {
        why = "it leads outside the model's folder";
        return std::nullopt;
    }
    engine::ReadFailure failure = engine::ReadFailure::None;
    auto bytes = engine::ReadWholeFile(file, max_bytes, &failure);
    if (!bytes) {
        why = failure == engine::ReadFailure::NotRegularFile ? "not a regular file"
              : failure == engine::ReadFailure::TooLarge
                  ? "larger than " + std::to_string(max_bytes) + " bytes"
                  : "no such file in the model's folder";
        return std::nullopt;
    }
    used.push_back(file);
    return Payload{std::move(*bytes), {}};
}

// The count at `key` of a buffer or buffer view: `fallback` when it is absent, none when it is not
// a whole number of zero or more (a fraction or a number beyond 64 bits has no byte place).
std::optional<std::uint64_t> CountAt(const json& object, const char* key, std::uint64_t fallback) {
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    // The parser stores only non-negative integers as unsigned, so -1 and 4.0 both give none.
    if (!it->is_number_unsigned())
        return std::nullopt;
    return it->get<std::uint64_t>();
}

// Fills with zero bytes to the next multiple of four: 5 bytes become 8, and 8 stay 8.
void Pad(std::string& bin) {
    while (bin.size() % 4)
        bin += '\0';
}

// The type a data: URI declares wins over the extension. For a file the extension decides, in any
// case of letters, and an unknown one gives an empty string, which Embed refuses.
std::string ImageType(const std::string& uri, const Payload& payload) {
    if (!payload.media_type.empty())
        return payload.media_type;
    std::string ext = fs::path(uri).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    return {};
}

EmbeddedGltf Embed(const fs::path& file, const std::string& text, std::size_t max_bytes);

}  // namespace

// Lays out a 12-byte header, then each chunk as 8 bytes of length and tag followed by its data.
// JSON is padded with spaces because zero bytes would not be valid JSON text. With 10 bytes of
// JSON and 5 of binary, padded to 12 and 8, the total is 12 + 8 + 12 + 8 + 8 = 48.
std::string PackGlb(const std::string& json_text, std::string bin) {
    std::string json = json_text;
    while (json.size() % 4)
        json += ' ';
    Pad(bin);
    // Writes the lowest byte first whatever the host's byte order, as the container requires: 2
    // becomes 02 00 00 00.
    auto u32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string glb = "glTF";
    u32(glb, 2);
    u32(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    u32(glb, static_cast<std::uint32_t>(json.size()));
    u32(glb, 0x4E4F534A);  // "JSON"
    glb += json;
    // The binary chunk is optional. This test must agree with the one in the total length above,
    // or the header would give a wrong size.
    if (!bin.empty()) {
        u32(glb, static_cast<std::uint32_t>(bin.size()));
        u32(glb, 0x004E4942);  // "BIN"
        glb += bin;
    }
    return glb;
}

EmbeddedGltf EmbedGltf(const fs::path& file, const std::string& text, std::size_t max_bytes) {
    try {
        return Embed(file, text, max_bytes);
    } catch (const nlohmann::json::exception& error) {
        // A value of the wrong type where a number or object belongs.
        EmbeddedGltf out;
        out.error = std::string("a malformed glTF document (") + error.what() + ")";
        return out;
    }
}

namespace {

EmbeddedGltf Embed(const fs::path& file, const std::string& text, std::size_t max_bytes) {
    EmbeddedGltf out;
    const fs::path folder = file.parent_path();
    // The viewer refuses models nested deeper than this; so is the source, before it is parsed.
    constexpr std::size_t kMaxDepth = 64;
    if (engine::ScanJsonValues(text, kMaxDepth, {}).end == engine::JsonScanResult::End::TooDeep) {
        out.error = "nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return out;
    }
    // The false turns parse exceptions off; bad text gives a discarded value instead, tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.error = "not a glTF document (JSON object)";
        return out;
    }
    // The files read before a refusal stay in `used`: they are the model's, not entries.
    auto refuse = [&](const std::string& what, const std::string& why) {
        out.error = what + ": " + why;
        return out;
    };
    std::string bin;
    std::vector<std::uint64_t> starts;  // where each buffer begins in the one embedded buffer
    if (doc.contains("buffers")) {
        if (!doc["buffers"].is_array())
            return refuse("\"buffers\"", "must be a list");
        for (std::size_t i = 0; i < doc["buffers"].size(); ++i) {
            const json& buffer = doc["buffers"][i];
            const std::string what = "buffer " + std::to_string(i);
            if (!buffer.is_object() || !buffer.contains("uri") || !buffer["uri"].is_string())
                return refuse(what, "a .gltf buffer needs a \"uri\"");
            const std::string uri = buffer["uri"].get<std::string>();
            std::string why;
            auto payload = ReadUri(folder, uri, max_bytes, out.used, why);
            if (!payload)
                return refuse(what + " \"" + uri + "\"", why);
            // Without a byteLength the whole payload counts. A longer payload is cut to the stated
            // length when it is appended.
            const auto counted = CountAt(buffer, "byteLength", payload->bytes.size());
            if (!counted)
                return refuse(what + " \"" + uri + "\"", "\"byteLength\" must be a whole number");
            const std::uint64_t length = *counted;
            if (payload->bytes.size() < length)
                return refuse(what + " \"" + uri + "\"", "shorter than its byteLength");
            // Starting each buffer on a multiple of four keeps offsets that were aligned within it
            // aligned in the joined one: after 101 bytes the next buffer starts at 104.
            Pad(bin);
            starts.push_back(bin.size());
            bin.append(payload->bytes, 0, length);
            // ReadUri caps each payload by itself; this caps the running total, padding included.
            if (bin.size() > max_bytes)
                return refuse("the model",
                              "embeds more than " + std::to_string(max_bytes) + " bytes");
        }
    }
    if (doc.contains("bufferViews") && doc["bufferViews"].is_array()) {
        for (json& view : doc["bufferViews"]) {
            if (!view.is_object())
                return refuse("a buffer view", "must be an object");
            const auto index = CountAt(view, "buffer", 0);
            const auto offset = CountAt(view, "byteOffset", 0);
            if (!index || !offset)
                return refuse("a buffer view",
                              "\"buffer\" and \"byteOffset\" must be whole numbers");
            // Also refuses any view when the document lists no buffers, as starts is then empty.
            if (*index >= starts.size())
                return refuse("a buffer view", "names a buffer the document does not have");
            // With starts of 0 and 104, a view of buffer 1 at offset 16 becomes one of buffer 0 at
            // offset 120.
            view["buffer"] = 0;
            view["byteOffset"] = starts[*index] + *offset;
        }
    }
    if (doc.contains("images") && doc["images"].is_array()) {
        for (std::size_t i = 0; i < doc["images"].size(); ++i) {
            json& image = doc["images"][i];
            if (!image.is_object() || !image.contains("uri") || !image["uri"].is_string())
                continue;  // already in a buffer view
            const std::string uri = image["uri"].get<std::string>();
            const std::string what = "image " + std::to_string(i) + " \"" + uri + "\"";
            std::string why;
            auto payload = ReadUri(folder, uri, max_bytes, out.used, why);
            if (!payload)
                return refuse(what, why);
            const std::string type = ImageType(uri, *payload);
            if (type != "image/png" && type != "image/jpeg")
                return refuse(what, "only PNG and JPEG pictures are read");
            Pad(bin);
            if (!doc.contains("bufferViews"))
                doc["bufferViews"] = json::array();
            // The offset is the size of bin before the picture is appended, so this has to stay
            // between the padding and the append.
            doc["bufferViews"].push_back(
                {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", payload->bytes.size()}});
            bin += payload->bytes;
            if (bin.size() > max_bytes)
                return refuse("the model",
                              "embeds more than " + std::to_string(max_bytes) + " bytes");
            // glTF lets an image have a uri or a buffer view, not both, and asks for a mimeType
            // with a view.
            image.erase("uri");
            // The view just added is the last one: if there were 3 before, its index is 3.
            image["bufferView"] = doc["bufferViews"].size() - 1;
            image["mimeType"] = type;
        }
    }
    // Padding here, before the length is written, makes byteLength equal the binary chunk's size;
    // PackGlb's own padding then adds nothing.
    Pad(bin);
    // glTF allows no empty buffer, so a model without binary data drops the list. Otherwise the
    // single entry has no uri, which is how glTF refers to the binary chunk.
    if (bin.empty())
        doc.erase("buffers");
    else
        doc["buffers"] = json::array({{{"byteLength", bin.size()}}});
    out.glb = PackGlb(doc.dump(), std::move(bin));
    return out;
}

}  // namespace

}  // namespace orvanapack
