// Fuzz target: the JSON reader behind every record, as text and as CBOR, the scene document's
// records read from what it accepts, and the scan that places values and errors in the text. The
// reader (its fast tokenizer first) must accept, refuse and build exactly as the reference reader
// alone; the scan must stay inside the text, delimit every scalar the reader accepts and end where
// the reader ends; records must write text that reads back to the same record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/codec/json_text_positions.h"
#include "src/records/json_serializable.h"
#include "src/scene_loading/scene_model.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool Inside(std::string_view text, std::string_view part) {
    return part.empty() ||
           (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

// The scene read from a tree writes text that reads back to the same scene.
void CheckSceneRecords(const orvana::Json& tree) {
    orvana::SceneModel scene;
    scene.FromJson(tree);
    const std::string written = scene.CreateToJSON();
    const auto again = orvana::SceneModel::TryCreateFromJSON(written);
    Require(again.has_value());
    Require(again->CreateToJSON() == written);
}

// Every place the scan reports lies in the text; for a text the reader accepted, each scalar's
// raw text is itself JSON and the scan ends with the root value.
void CheckScan(std::string_view text, bool accepted) {
    const auto scan =
        engine::ScanJsonValues(text, orvana::kMaxJsonDepth,
                               [&](const engine::JsonPath&, const engine::JsonValuePlace& place) {
                                   Require(place.value_offset < text.size());
                                   Require(place.key_offset == engine::JsonValuePlace::kNone ||
                                           place.key_offset < place.value_offset);
                                   Require(Inside(text, place.raw));
                                   if (accepted && !place.raw.empty()) {
                                       orvana::Json scalar;
                                       Require(orvana::ParseJsonText(place.raw, scalar));
                                       Require(!scalar.is_object() && !scalar.is_array());
                                   }
                                   return true;
                               });
    Require(scan.offset <= text.size());
    if (accepted)
        Require(scan.end == engine::JsonScanResult::End::Done);
    // Places anywhere in the text, its end included, can be described.
    for (std::size_t offset : {std::size_t(0), text.size() / 2, text.size()})
        engine::DescribeJsonPlace(text, offset, orvana::kMaxJsonDepth);
    const std::size_t overflow = engine::FindOverflowingJsonNumber(text, orvana::kMaxJsonDepth);
    Require(overflow == engine::JsonValuePlace::kNone || overflow < text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    orvana::Json tree;
    std::string error;
    const bool accepted = orvana::ParseJsonText(bytes, tree, &error);
    Require(accepted || !error.empty());
    // A refusal placed in the text names one of its lines.
    if (error.starts_with("line ")) {
        const auto lines =
            1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        Require(std::strtoull(error.c_str() + 5, nullptr, 10) <= lines);
    }
    orvana::Json reference;
    const bool reference_accepts =
        bytes.find('\0') == std::string_view::npos &&
        orvana::json_detail::BuildTree(bytes, orvana::json_detail::TreeFormat::Text, reference,
                                       nullptr);
    Require(accepted == reference_accepts);
    Require(!accepted || orvana::DumpJsonText(tree) == orvana::DumpJsonText(reference));
    CheckScan(bytes, accepted);
    if (accepted) {
        CheckSceneRecords(tree);
        // What was read writes text that reads again.
        orvana::Json again;
        Require(orvana::ParseJsonText(orvana::DumpJsonText(tree), again));
    }

    // The saved-file store's format: a CBOR tree, which must also write readable text.
    orvana::Json cbor;
    if (orvana::json_detail::BuildTree(bytes, orvana::json_detail::TreeFormat::Cbor, cbor,
                                       &error)) {
        CheckSceneRecords(cbor);
        orvana::Json again;
        Require(orvana::ParseJsonText(orvana::DumpJsonText(cbor), again));
    }
    return 0;
}
