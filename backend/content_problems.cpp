// Collecting and printing content problems: kept in file order, each as FILE:LINE:COL.
#include "backend/content_problems.h"

#include <algorithm>
#include <set>

namespace orvana::backend {

// A line of 0 means the problem has no place, so line and column are left out together and the
// text reads "content.json: error: ...".
std::string ContentProblem::ToString() const {
    std::string out = file;
    if (at.line > 0)
        out += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
    out += severity == Severity::Error ? ": error: " : ": warning: ";
    return out + message;
}

bool HasErrors(const std::vector<ContentProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(),
                       [](const ContentProblem& problem) { return problem.IsError(); });
}

JsonFileProblems::JsonFileProblems(std::string file, std::string_view text, std::size_t max_depth)
    : file_(std::move(file)), text_(text), max_depth_(max_depth) {}

void JsonFileProblems::Add(Severity severity, const engine::JsonPath& path, std::string_view what,
                           bool at_key) {
    // Counted before the cap is checked, so HasErrors() knows of an error even when the list is
    // full and the problem itself is dropped.
    if (severity == Severity::Error)
        ++errors_;
    if (pending_.size() >= kMaxProblems) {
        ++dropped_;
        return;
    }
    std::string message = path.Display();
    // The root's path displays as nothing, so its message reads "the document must be an object",
    // where an entry's reads "classrooms[1] must be an object".
    message += message.empty() ? "the document " : " ";
    message += what;
    // The offset stays kNone until Take() looks the pointer up in the text.
    pending_.push_back({{severity, file_, {}, std::move(message)}, true, path.Pointer(), at_key});
}

void JsonFileProblems::AddAt(Severity severity, std::size_t offset, std::string message) {
    if (severity == Severity::Error)
        ++errors_;
    if (pending_.size() >= kMaxProblems) {
        ++dropped_;
        return;
    }
    pending_.push_back({{severity, file_, {}, std::move(message)}, false, {}, false, offset});
}

void JsonFileProblems::AddRefusal(std::size_t offset, std::string_view words) {
    std::string message(words);
    if (offset != engine::JsonValuePlace::kNone) {
        // At the root the path is empty and the words stay as they are, without a "(in ...)" part.
        if (const std::string path = engine::JsonPathAt(text_, offset, max_depth_).Display();
            !path.empty())
            message += " (in " + path + ")";
    }
    AddAt(Severity::Error, offset, std::move(message));
}

std::vector<ContentProblem> JsonFileProblems::Take() {
    std::set<std::string> pointers;
    for (const Pending& pending : pending_) {
        if (!pending.has_path)
            continue;
        // Each pointer goes in with its ancestors: "/classrooms/1/code" also adds "/classrooms/1",
        // "/classrooms" and "", so that a missing value can fall back to one of them. Cutting at
        // the last '/' needs every pointer that is not empty to hold a '/'.
        for (std::string pointer = pending.pointer;; pointer.resize(pointer.rfind('/'))) {
            pointers.insert(pointer);
            if (pointer.empty())
                break;
        }
    }
    const auto places = engine::LocateJsonValues(text_, pointers, max_depth_);
    std::vector<ContentProblem> out;
    for (Pending& pending : pending_) {
        std::size_t offset = pending.offset;
        if (pending.has_path) {
            // A value that is not there (a missing key) is placed at the nearest one that is.
            std::string pointer = pending.pointer;
            auto found = places.find(pointer);
            while (found == places.end() && !pointer.empty()) {
                pointer.resize(pointer.rfind('/'));
                found = places.find(pointer);
            }
            if (found != places.end()) {
                const engine::JsonValuePlace& place = found->second;
                // The key counts only for the value itself; after falling back to an ancestor, the
                // problem is placed where that ancestor's value starts.
                const bool at_key = pending.at_key && pointer == pending.pointer;
                offset = at_key && place.key_offset != engine::JsonValuePlace::kNone
                             ? place.key_offset
                             : place.value_offset;
            }
        }
        pending.offset = offset;
        if (offset != engine::JsonValuePlace::kNone)
            pending.problem.at = engine::PositionAt(text_, offset);
    }
    // In the order of the file, as a reader goes through it; problems of the whole file first.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        // Adding 1 wraps kNone, the largest std::size_t, round to 0, ahead of offset 0, which
        // becomes 1. The sort is stable, so problems at one offset keep the order in which they
        // were noted.
        return (a.offset + 1) < (b.offset + 1);
    });
    for (Pending& pending : pending_)
        out.push_back(std::move(pending.problem));
    // Added after the sort, so this line comes last although it has no place: 203 noted problems
    // give 200 lines and "3 more problems are not listed".
    if (dropped_ > 0) {
        out.push_back({Severity::Warning,
                       file_,
                       {},
                       std::to_string(dropped_) + " more problems are not listed"});
    }
    pending_.clear();
    dropped_ = 0;
    return out;
}

}  // namespace orvana::backend
