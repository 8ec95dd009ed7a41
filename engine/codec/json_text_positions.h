// Where things are in JSON text: line and column of a byte offset, the path of keys and indices
// to a value, and a scan of the text that reports each value's place, so that readers can say
// "line 12, column 9, at assets.objects[0].name". The scan keeps only the open containers (no
// recursion, no tree), so it is bounded by its depth limit whatever the text holds.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A place in a text, both counted from 1; the column counts characters (UTF-8 sequences), as
// editors do. Line 0 means unknown.
struct TextPosition {
    std::size_t line = 0;
    std::size_t column = 0;
};

// The position of the byte at `offset` (clamped to the text's end).
TextPosition PositionAt(std::string_view text, std::size_t offset);
// "line 3, column 14".
std::string DescribePosition(const TextPosition& position);

// The keys and indices from a document's root to one of its values.
class JsonPath {
public:
    JsonPath() = default;

    JsonPath Key(std::string_view key) const;
    JsonPath Index(std::size_t index) const;
    void PushKey(std::string_view key);
    void PushIndex(std::size_t index);
    void Pop();

    bool Empty() const { return steps_.empty(); }
    std::size_t Size() const { return steps_.size(); }
    // RFC 6901: "/assets/objects/0" ("" for the root; "~" and "/" in keys escaped).
    std::string Pointer() const;
    // As a reader writes it: "assets.objects[0].name" ("" for the root; a key that is not a
    // plain word is quoted: ["my key"]). Deep paths keep their first and last steps.
    std::string Display() const;

    bool operator==(const JsonPath&) const = default;

private:
    struct Step {
        std::string key;
        std::size_t index = 0;
        bool is_index = false;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps_;
};

// The place of one value: where its key starts (for a member of an object) and where the value
// starts; `raw` is the text of a string (quotes included), number or literal, empty for objects
// and arrays.
struct JsonValuePlace {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t key_offset = kNone;
    std::size_t value_offset = 0;
    std::size_t depth = 0;  // 0 for the root, 1 for its members ...
    std::string_view raw;
};

struct JsonScanResult {
    enum class End {
        Done,       // the root value ended
        Stopped,    // the visitor asked to stop, or `stop_at` was reached
        Malformed,  // the text is not JSON from `offset` on
        TooDeep,    // a container at `offset` would nest deeper than the limit
    };
    End end = End::Done;
    std::size_t offset = 0;
    JsonPath path;  // the path where the scan ended: the open containers and the pending key
};

// Calls `visit` for every value of the text, in document order, with its path; a visitor that
// returns false stops the scan there. The scan also stops before the first token at or after
// `stop_at`. Containers nested deeper than `max_depth` (the root counts as depth 1) end it.
using JsonValueVisitor = std::function<bool(const JsonPath& path, const JsonValuePlace& place)>;
JsonScanResult ScanJsonValues(std::string_view text, std::size_t max_depth,
                              const JsonValueVisitor& visit,
                              std::size_t stop_at = JsonValuePlace::kNone);

// The places of the values at these JSON pointers; pointers the text does not hold are left
// out. A repeated key gives its last value, as JSON readers do.
std::map<std::string, JsonValuePlace> LocateJsonValues(std::string_view text,
                                                       const std::set<std::string>& pointers,
                                                       std::size_t max_depth);

// The path of the value being read at the byte at `offset` of a JSON text (the root's, empty,
// before its first value).
JsonPath JsonPathAt(std::string_view text, std::size_t offset, std::size_t max_depth);

// "line 3, column 14, at assets.objects[0]" for the byte at `offset` of a JSON text: its
// position and the path of the value being read there ("line 1, column 1" alone at the root).
std::string DescribeJsonPlace(std::string_view text, std::size_t offset, std::size_t max_depth);

// The offset of the text's first number too large for a double (JSON readers refuse it), or
// JsonValuePlace::kNone.
std::size_t FindOverflowingJsonNumber(std::string_view text, std::size_t max_depth);

// A JSON library's error message without the library's own tag and place
// ("[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ..." reads
// "syntax error ..."), for a reader that gives the place itself.
std::string JsonParserWords(std::string_view message);

}  // namespace engine
