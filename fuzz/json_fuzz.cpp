// Fuzz target: the JSON reader. The text goes through the reader the viewer uses (the fast
// tokenizer first) and through the reference reader alone; both must accept and refuse alike and
// build the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "src/records/json_serializable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvana::Json tree;
    const bool accepted = orvana::ParseJsonText(text, tree);
    orvana::Json reference;
    const bool referenceAccepts =
        text.find('\0') == std::string_view::npos &&
        orvana::json_detail::BuildTree(text, orvana::json_detail::TreeFormat::Text, reference,
                                       nullptr);
    if (accepted != referenceAccepts ||
        (accepted && orvana::DumpJsonText(tree) != orvana::DumpJsonText(reference))) {
        std::abort();
    }
    return 0;
}
