// Problems found in a content folder's files (content.json, a lesson's Viewer.json, its media),
// each with its file, line and column, written the way compilers write theirs so that editors
// jump to them: "content.json:12:15: error: classrooms[1].code must be a string of digits".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/json_text_positions.h"

namespace orvana::backend {

struct ContentProblem {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string file;
    engine::TextPosition at;  // line 0: the file as a whole
    std::string message;

    bool IsError() const { return severity == Severity::Error; }
    // "FILE:LINE:COLUMN: error: MESSAGE" ("FILE: warning: MESSAGE" without a place).
    std::string ToString() const;
};

bool HasErrors(const std::vector<ContentProblem>& problems);

// The problems of one JSON file, noted by the path of the value at fault while its tree is
// checked and placed in its text by one scan at the end. At most kMaxProblems are kept; the rest
// are counted in a last line.
class JsonFileProblems {
public:
    static constexpr std::size_t kMaxProblems = 200;
    using Severity = ContentProblem::Severity;

    // `text` is the file's content; it must outlive this object.
    JsonFileProblems(std::string file, std::string_view text, std::size_t max_depth);

    // A problem of the value at `path` ("classrooms[1].code must be ..."); at its key when
    // `at_key`, else where the value starts. The message is the path's text, a space, `what`.
    void Add(Severity severity, const engine::JsonPath& path, std::string_view what,
             bool at_key = false);
    void Error(const engine::JsonPath& path, std::string_view what) {
        Add(Severity::Error, path, what);
    }
    void Warning(const engine::JsonPath& path, std::string_view what, bool at_key = false) {
        Add(Severity::Warning, path, what, at_key);
    }
    // A problem at a byte offset or, with JsonValuePlace::kNone, of the whole file.
    void AddAt(Severity severity, std::size_t offset, std::string message);
    // The reader's refusal of the text, with the path of the value it was reading there.
    void AddRefusal(std::size_t offset, std::string_view words);

    bool HasErrors() const { return errors_ > 0; }
    const std::string& File() const { return file_; }

    // The problems placed in the text, in the text's order (those of the whole file first);
    // this object is empty afterwards.
    std::vector<ContentProblem> Take();

private:
    struct Pending {
        ContentProblem problem;
        bool has_path = false;
        std::string pointer;
        bool at_key = false;
        std::size_t offset = engine::JsonValuePlace::kNone;
    };

    std::string file_;
    std::string_view text_;
    std::size_t max_depth_;
    std::vector<Pending> pending_;
    std::size_t dropped_ = 0;
    std::size_t errors_ = 0;
};

}  // namespace orvana::backend
