// Content checks are strict and name every entry at fault with its line and column
// ("content.json:12:15: error: classrooms[1].code must be a string of digits"), so that a
// teacher editing content.json by hand learns at start-up all that is wrong, not from the viewer.
#include "backend/content_store.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "backend/storage_files.h"
#include "backend/untrusted_json.h"

namespace orvana::backend {
namespace {

using engine::JsonPath;
using nlohmann::json;

// Typed access to one JSON object. A value of the wrong type is noted as a problem at its place
// and read as the fallback, so that one pass finds every problem of the file.
class Fields {
public:
    // A value that is not an object is noted here once and then behaves like an empty object:
    // Find() returns nothing, optional fields take their fallbacks and required texts are noted as
    // missing too.
    Fields(const json& object, JsonPath where, JsonFileProblems& problems)
        : object_(object), where_(std::move(where)), problems_(problems) {
        if (!object_.is_object())
            problems_.Error(where_, "must be an object");
    }

    // Returns an empty string for a missing or wrongly typed value, so callers that must tell
    // these from a real empty string ask Find() as well. An optional text may be absent, but if
    // present it still has to be a string.
    std::string Text(const char* key, bool required = true) const {
        const json* value = Find(key);
        if (!value) {
            if (required)
                Fail(key, "is missing");
            return {};
        }
        if (!value->is_string()) {
            Fail(key, "must be a string");
            return {};
        }
        return value->get<std::string>();
    }

    bool Flag(const char* key, bool fallback) const {
        const json* value = Find(key);
        if (!value)
            return fallback;
        if (!value->is_boolean()) {
            Fail(key, "must be true or false");
            return fallback;
        }
        return value->get<bool>();
    }

    int Number(const char* key, int fallback) const {
        const json* value = Find(key);
        if (!value)
            return fallback;
        // A number written with a fraction, such as 5.0, is parsed as floating point and refused
        // here.
        if (!value->is_number_integer()) {
            Fail(key, "must be a whole number");
            return fallback;
        }
        auto number = value->get<long long>();
        // Within these bounds the value fits a 32-bit int, so the cast below does not change it.
        if (number < -1000000000LL || number > 1000000000LL) {
            Fail(key, "is out of range");
            return fallback;
        }
        return static_cast<int>(number);
    }

    std::vector<std::string> Texts(const char* key) const {
        std::vector<std::string> out;
        const json& list = List(key);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string()) {
                problems_.Error(Path(key).Index(i), "must be a string");
                // The bad entry is skipped and later ones move down: ["a", 5, "c"] gives "a" and
                // "c", with "c" at index 1. Positions in the result therefore need not match those
                // in the file.
                continue;
            }
            out.push_back(list[i].get<std::string>());
        }
        return out;
    }

    const json& List(const char* key) const {
        // Static because a reference is returned: the empty list has to outlive the call. A
        // missing list is read as empty without a problem, so callers that need entries must check
        // for that themselves.
        static const json kEmpty = json::array();
        const json* value = Find(key);
        if (!value)
            return kEmpty;
        if (!value->is_array()) {
            Fail(key, "must be a list");
            return kEmpty;
        }
        return *value;
    }

    const json* Find(const char* key) const {
        if (!object_.is_object())
            return nullptr;
        auto found = object_.find(key);
        // An explicit null counts as missing, so "quiz": null means no quiz. The pointer leads
        // into the parsed tree and lasts only as long as the tree does.
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }

    // A problem of the value at `key` (the object itself for an empty key).
    void Fail(std::string_view key, std::string_view problem) const {
        problems_.Error(key.empty() ? where_ : Path(key), problem);
    }

    JsonPath Path(std::string_view key) const { return where_.Key(key); }
    const JsonPath& Where() const { return where_; }
    const json& Object() const { return object_; }
    JsonFileProblems& Problems() const { return problems_; }

private:
    // The tree and the problem collector are held by reference and must outlive this object; the
    // path is its own, since callers pass temporaries.
    const json& object_;
    JsonPath where_;
    JsonFileProblems& problems_;
};

// Each entry of the list at `key`, as Fields under its index.
template <typename Visit>
void ForEachEntry(const Fields& parent, const char* key, Visit visit) {
    // The visitor is called for every entry, even one that is not an object, which then reads as
    // fallbacks. Its Fields is a temporary and must not be kept after the call.
    const json& list = parent.List(key);
    for (std::size_t i = 0; i < list.size(); ++i)
        visit(Fields(list[i], parent.Path(key).Index(i), parent.Problems()));
}

bool RequireSegment(const Fields& fields, const char* key, const std::string& value) {
    // A missing value has been reported as such.
    if (StorageFiles::IsSafeSegment(value) || !fields.Find(key))
        return true;
    fields.Fail(key, "must be usable as one folder name (no '/', '\\', '..')");
    return false;
}

QuestionRecord ReadQuestion(const Fields& fields) {
    QuestionRecord question;
    question.text = fields.Text("text");
    question.type = fields.Text("type", false);
    if (question.type.empty())
        question.type = "multiple_choice";
    // Choices are read before answers because each answer is checked against the number of choices
    // read.
    question.choices = fields.Texts("choices");
    const json& answers = fields.List("answers");
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const JsonPath at = fields.Path("answers").Index(i);
        if (!answers[i].is_number_integer()) {
            fields.Problems().Error(at, "must be a choice index");
            continue;
        }
        auto index = answers[i].get<long long>();
        // With three choices, 0 to 2 are accepted, while -1 and 3 are noted and left out. The size
        // is cast to a signed type so that the comparison is not made in unsigned arithmetic.
        if (index < 0 || index >= static_cast<long long>(question.choices.size())) {
            fields.Problems().Error(at, "names a choice that does not exist");
            continue;
        }
        question.answers.push_back(static_cast<int>(index));
    }
    // Tests the list in the file, not the answers kept: ["x"] has already been noted as "must be a
    // choice index" and gets no second problem here.
    if (answers.empty())
        fields.Fail("answers", "must name at least one correct choice");
    question.anchor = fields.Number("anchor", 0);
    question.score = fields.Number("score", 1);
    question.image_name = fields.Text("image_name", false);
    // The image is optional, so only a name that was given has to pass as a folder name.
    if (!question.image_name.empty())
        RequireSegment(fields, "image_name", question.image_name);
    return question;
}

// No quiz gives nullopt. A quiz with problems still gives a record, so its questions are checked
// in the same pass.
std::optional<QuizRecord> ReadQuiz(const Fields& scene) {
    const json* value = scene.Find("quiz");
    if (!value)
        return std::nullopt;
    Fields fields(*value, scene.Path("quiz"), scene.Problems());
    QuizRecord quiz;
    const json* limit = fields.Find("question_time_limit_minutes");
    quiz.time_limit_minutes = fields.Number("question_time_limit_minutes", 0);
    // The fallback of 0 is not a valid limit, so a missing limit ends up here, as do 0 and -5. A
    // value such as "ten" does not, because Number() has already noted its type.
    if (quiz.time_limit_minutes <= 0 && (!limit || limit->is_number_integer()))
        fields.Fail("question_time_limit_minutes", "must be a positive number of minutes");
    quiz.allow_retake = fields.Flag("allow_retake", false);
    ForEachEntry(fields, "questions",
                 [&](const Fields& question) { quiz.questions.push_back(ReadQuestion(question)); });
    return quiz;
}

// Notes every record after the first that repeats another's `key`.
template <typename Record>
void RequireUnique(const std::vector<Record>& records, std::string Record::*key, const char* list,
                   const char* name, JsonFileProblems& problems) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // insert() reports false when the value is already in the set, so a third use is noted as
        // well as the second. The problem's path is built from the record's position, which must
        // therefore equal the entry's index in the file: a list checked here has to push one
        // record for each entry.
        if (!seen.insert(records[i].*key).second) {
            problems.Error(JsonPath().Key(list).Index(i).Key(name),
                           fmt::format("\"{}\" is used twice", records[i].*key));
        }
    }
}

// Searches in file order and returns the first match, or nullptr. The pointer leads into the
// vector itself, so it is valid only until the vector grows or is destroyed.
template <typename Record>
const Record* FindBy(const std::vector<Record>& records, std::string Record::*key,
                     std::string_view value) {
    for (const auto& record : records) {
        if (record.*key == value)
            return &record;
    }
    return nullptr;
}

}  // namespace

// Falls back to the plain description when the language has no entry. An entry with an empty text
// counts as found and is returned empty.
std::string SceneRecord::DescriptionIn(std::string_view language) const {
    auto found = descriptions.find(std::string(language));
    return found != descriptions.end() ? found->second : description;
}

std::string SceneRecord::FolderPath() const {
    // Both values go through RequireSegment while the scene is read, which is what lets each stand
    // for one level of the path: owner "u1" and name "Cells" give "orvana-lab/UserData/u1/Cells".
    return fmt::format("orvana-lab/UserData/{}/{}", owner_uid, name);
}

ContentStore ContentStore::Load(const std::filesystem::path& file) {
    std::vector<ContentProblem> problems;
    ContentStore store = Read(file, file.string(), problems);
    // Warnings alone do not stop loading and are not passed on; once there is an error, the
    // exception's text lists the warnings along with it.
    if (HasErrors(problems)) {
        std::string message;
        for (const ContentProblem& problem : problems)
            message += (message.empty() ? "" : "\n") + problem.ToString();
        throw std::runtime_error(message);
    }
    return store;
}

ContentStore ContentStore::Read(const std::filesystem::path& file, const std::string& shown,
                                std::vector<ContentProblem>& problems) {
    ContentStore store;
    std::string why;
    const std::optional<std::string> text =
        StorageFiles::ReadRegularFile(file, kMaxContentBytes, why);
    if (!text) {
        // Without text there is nothing to place a problem in, so it is added directly, with no
        // line, and the store stays empty.
        problems.push_back({ContentProblem::Severity::Error, shown, {}, "cannot be read: " + why});
        return store;
    }
    // Keeps a view of the text, so the text must stay unchanged and alive until Take() has turned
    // offsets into lines.
    JsonFileProblems noted(shown, *text, kMaxJsonDepth);
    json content;
    if (JsonRefusal refusal; !ParseUntrustedJson(*text, content, refusal)) {
        // A text the parser refuses yields this one error and an empty store; no entry is looked
        // at.
        noted.AddRefusal(refusal.offset, refusal.words);
    } else {
        store.ReadContent(content, noted);
    }
    std::vector<ContentProblem> found = noted.Take();
    // Appended, so problems the caller collected earlier, for instance from other files, stay in
    // front.
    problems.insert(problems.end(), found.begin(), found.end());
    return store;
}

// Order matters: users and scenes are filled before classrooms, whose members and scenes are
// looked up in them. Read the other way round, every reference would be noted as unknown.
void ContentStore::ReadContent(const nlohmann::json& content, JsonFileProblems& problems) {
    const Fields root(content, JsonPath(), problems);
    ForEachEntry(root, "users", [&](const Fields& fields) {
        UserRecord user;
        user.uid = fields.Text("uid");
        RequireSegment(fields, "uid", user.uid);
        user.name = fields.Text("name");
        user.email = fields.Text("email");
        user.google_sub = fields.Text("google_sub", false);
        user.picture = fields.Text("picture", false);
        // Pushed whatever problems it has, which keeps positions in users_ equal to those in the
        // file, as RequireUnique needs.
        users_.push_back(std::move(user));
    });
    RequireUnique(users_, &UserRecord::uid, "users", "uid", problems);

    ForEachEntry(root, "scenes", [&](const Fields& fields) {
        SceneRecord scene;
        scene.uid = fields.Text("uid");
        scene.name = fields.Text("name");
        RequireSegment(fields, "name", scene.name);
        scene.owner_uid = fields.Text("owner_uid");
        RequireSegment(fields, "owner_uid", scene.owner_uid);
        scene.author = fields.Text("author");
        scene.description = fields.Text("description", false);
        if (const json* descriptions = fields.Find("descriptions")) {
            // Built before the type check because its constructor notes a value that is not an
            // object. The loop below must then be skipped: items() on a list would hand out "0",
            // "1" and so on as languages.
            Fields by_language(*descriptions, fields.Path("descriptions"), problems);
            if (descriptions->is_object()) {
                for (const auto& [language, text] : descriptions->items()) {
                    // These values do not go through Find(), so a null is noted here as not being
                    // a string rather than passed over as missing.
                    if (!text.is_string()) {
                        by_language.Fail(language, "must be a string");
                        continue;
                    }
                    scene.descriptions[language] = text.get<std::string>();
                }
            }
        }
        scene.demo = fields.Flag("demo", false);
        scene.quiz = ReadQuiz(fields);
        scenes_.push_back(std::move(scene));
    });
    RequireUnique(scenes_, &SceneRecord::uid, "scenes", "uid", problems);

    ForEachEntry(root, "classrooms", [&](const Fields& fields) {
        ClassroomRecord classroom;
        classroom.uid = fields.Text("uid");
        classroom.name = fields.Text("name");
        classroom.author = fields.Text("author");
        classroom.description = fields.Text("description", false);
        classroom.owner_uid = fields.Text("owner_uid");
        classroom.code = fields.Text("code");
        // Runs only when the code is a string, as Text() has already noted a missing or wrongly
        // typed one. The empty test is needed because all_of is true for an empty range. "0042"
        // passes and keeps its zeros; the number 42 is noted as "must be a string".
        if (fields.Find("code") && fields.Find("code")->is_string() &&
            (classroom.code.empty() || !std::all_of(classroom.code.begin(), classroom.code.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; }))) {
            fields.Fail("code", "must be a string of digits");
        }
        classroom.open = fields.Flag("open", true);
        classroom.capacity = fields.Number("capacity", 0);
        if (classroom.capacity < 0)
            fields.Fail("capacity", "must be 0 (no limit) or more");
        classroom.scenes = fields.Texts("scenes");
        for (const auto& uid : classroom.scenes) {
            // Noted at the list as a whole, with the uid in the message, since an index into
            // classroom.scenes may differ from the one in the file. The unknown uid stays in the
            // record.
            if (!Scene(uid))
                fields.Fail("scenes", fmt::format("names unknown scene {}", uid));
        }
        classroom.members = fields.Texts("members");
        for (const auto& uid : classroom.members) {
            if (!FindBy(users_, &UserRecord::uid, uid))
                fields.Fail("members", fmt::format("names unknown user {}", uid));
        }
        classrooms_.push_back(std::move(classroom));
    });
    RequireUnique(classrooms_, &ClassroomRecord::uid, "classrooms", "uid", problems);
    // ClassroomByCode() returns the first match, so a second classroom with the same code could
    // never be found by it.
    RequireUnique(classrooms_, &ClassroomRecord::code, "classrooms", "code", problems);

    ForEachEntry(root, "translations", [&](const Fields& fields) {
        std::map<std::string, std::string> entry;
        if (fields.Object().is_object()) {
            for (const auto& [key, text] : fields.Object().items()) {
                if (!text.is_string()) {
                    fields.Fail(key, "must be a string");
                    continue;
                }
                entry[key] = text.get<std::string>();
            }
        }
        // An entry without a string "original" is not stored: Translation() reads that key with
        // at(), which would throw for it. Every element of translations_ therefore has the key.
        if (!entry.count("original"))
            fields.Fail("original", "is missing");
        else
            translations_.push_back(std::move(entry));
    });

    ForEachEntry(root, "viewer_versions", [&](const Fields& fields) {
        // The braces fill the record in the order its members are declared, so reordering those
        // would mix up device and version.
        viewer_versions_.push_back(
            {fields.Text("device"), fields.Text("version"), fields.Flag("force_update", false)});
    });
    RequireUnique(viewer_versions_, &ViewerVersionRecord::device, "viewer_versions", "device",
                  problems);

    ForEachEntry(root, "video_links", [&](const Fields& fields) {
        VideoLinkRecord link{fields.Text("url"), fields.Text("file")};
        if (!StorageFiles::SplitPath(link.file))
            fields.Fail("file", "must be a storage path");
        video_links_.push_back(std::move(link));
    });
}

const ClassroomRecord* ContentStore::Classroom(std::string_view uid) const {
    return FindBy(classrooms_, &ClassroomRecord::uid, uid);
}

// Codes are compared as text, so "0042" and "42" are different classrooms.
const ClassroomRecord* ContentStore::ClassroomByCode(std::string_view code) const {
    return FindBy(classrooms_, &ClassroomRecord::code, code);
}

const SceneRecord* ContentStore::Scene(std::string_view uid) const {
    return FindBy(scenes_, &SceneRecord::uid, uid);
}

const std::map<std::string, std::string>* ContentStore::Translation(
    std::string_view original) const {
    // Matches the whole name exactly, including case. Repeated originals are not noted when the
    // content is read; the first in the file wins.
    for (const auto& entry : translations_) {
        if (entry.at("original") == original)
            return &entry;
    }
    return nullptr;
}

const ViewerVersionRecord* ContentStore::ViewerVersion(std::string_view device) const {
    return FindBy(viewer_versions_, &ViewerVersionRecord::device, device);
}

// Links are not checked for repeated addresses either, so the first entry with this url is the one
// used.
const VideoLinkRecord* ContentStore::VideoLink(std::string_view url) const {
    return FindBy(video_links_, &VideoLinkRecord::url, url);
}

}  // namespace orvana::backend
