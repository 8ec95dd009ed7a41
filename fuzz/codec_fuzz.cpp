// Fuzz target: Base64 and percent decoding, and the safe path rules. Decoders may refuse but never
// misread their own encodings; a safe component and a safe relative path never leave their folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/codec/base64.h"
#include "engine/codec/percent_encoding.h"
#include "engine/codec/safe_path.h"

namespace {

// Aborting is how a broken rule reaches the fuzzer, which reports the crash with the input; unlike
// assert, it stays active when NDEBUG is defined.
void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte such as 0x80 also gets length 2 here, but the range check
        // below refuses it before the length is used.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4))
            return false;
        // A sequence cut off by the end is invalid, and stopping here keeps the loop below from
        // reading past the text.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

void CheckBase64(std::string_view bytes) {
    // The decoder returns an optional, so refusing its own encoding fails this comparison just as
    // wrong bytes would.
    Require(engine::Base64Decode(engine::Base64Encode(bytes)) == std::string(bytes));
    Require(engine::Base64Decode(engine::Base64UrlEncode(bytes)) == std::string(bytes));
    // Arbitrary input may be refused; only what is accepted has rules to meet.
    if (const auto decoded = engine::Base64Decode(bytes)) {
        Require(decoded->size() <= bytes.size());
        // What decodes encodes to text that decodes the same.
        Require(engine::Base64Decode(engine::Base64Encode(*decoded)) == decoded);
    }
}

void CheckPercent(std::string_view bytes) {
    const std::string plain(bytes);
    Require(engine::PercentDecode(engine::PercentEncodePath(bytes)) == plain);
    Require(engine::PercentDecodeQueryValue(engine::PercentEncodeQueryValue(bytes)) == plain);
    const std::string segment = engine::PercentEncodePathSegment(bytes);
    Require(engine::PercentDecode(segment) == plain);
    // A segment must stay one path level: the slash in "a/b" has to be escaped, and a bare ".."
    // would climb.
    Require(segment.find('/') == std::string::npos && segment != "." && segment != "..");
    for (const auto& decoded :
         {engine::PercentDecode(bytes), engine::PercentDecodeQueryValue(bytes)})
        Require(!decoded || decoded->size() <= bytes.size());
}

void CheckSafePaths(std::string_view bytes) {
    const std::string component = engine::SafePathComponent(bytes);
    Require(!component.empty() && component.size() <= engine::kMaxSafePathComponentBytes);
    Require(component.front() != '.' && ValidUtf8(component));
    for (unsigned char c : component)
        Require(c >= 0x20 && c != 0x7F && c != '/' && c != '\\');
    // Cleaning must be idempotent, so a name that was already cleaned keeps naming the same file.
    Require(engine::SafePathComponent(component) == component);

    if (engine::IsSafeRelativePath(bytes)) {
        const std::filesystem::path path{std::string(bytes)};
        Require(path.is_relative());
        // Normalizing folds inner steps, "a/../../b" becoming "../b", so an escape from the folder
        // shows in the first element.
        const std::filesystem::path normal = path.lexically_normal();
        Require(normal.empty() || *normal.begin() != "..");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckBase64(bytes);
    CheckPercent(bytes);
    CheckSafePaths(bytes);
    // Failures end in abort, so every input that returns reports 0.
    return 0;
}
