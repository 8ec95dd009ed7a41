// Content checks are strict and name the entry at fault ("classrooms[1].code: ..."), so that a
// teacher editing content.json by hand learns at start-up what is wrong, not from the viewer.
#include "backend/content_store.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "backend/storage_files.h"
#include "backend/untrusted_json.h"

namespace orvana::backend {
namespace {

using nlohmann::json;

// Typed access to one JSON object with error messages that carry the object's place.
class Fields {
public:
    // Keeps a reference to the JSON, so the object must outlive this wrapper. Refusing non-objects
    // here lets the readers below look up keys without a type check of their own.
    Fields(const json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object())
            Fail("", "must be an object");
    }

    // Being required is only about presence: an empty string passes, so a caller that needs actual
    // text must test for it, as the classroom code does. A missing optional value comes back as an
    // empty string.
    std::string Text(const char* key, bool required = true) const {
        const json* value = Find(key);
        if (!value) {
            if (required)
                Fail(key, "is missing");
            return {};
        }
        if (!value->is_string())
            Fail(key, "must be a string");
        return value->get<std::string>();
    }

    bool Flag(const char* key, bool fallback) const {
        const json* value = Find(key);
        if (!value)
            return fallback;
        if (!value->is_boolean())
            Fail(key, "must be true or false");
        return value->get<bool>();
    }

    // Fractions are refused rather than cut, and so is 2.0, because the parser stores it as a
    // floating-point value.
    int Number(const char* key, int fallback) const {
        const json* value = Find(key);
        if (!value)
            return fallback;
        if (!value->is_number_integer())
            Fail(key, "must be a whole number");
        auto number = value->get<long long>();
        // Reading into a long long and limiting it to one thousand million either way makes the
        // narrowing to int below lossless.
        if (number < -1000000000LL || number > 1000000000LL)
            Fail(key, "is out of range");
        return static_cast<int>(number);
    }

    // A missing list gives an empty vector. One item of the wrong type fails the whole list, and
    // the message then names the key, not the item's index.
    std::vector<std::string> Texts(const char* key) const {
        std::vector<std::string> out;
        for (const auto& item : List(key)) {
            if (!item.is_string())
                Fail(key, "must hold only strings");
            out.push_back(item.get<std::string>());
        }
        return out;
    }

    const json& List(const char* key) const {
        // Static because callers hold on to the returned reference; a local array would be gone by
        // then. A missing list and an empty one look the same to them.
        static const json kEmpty = json::array();
        const json* value = Find(key);
        if (!value)
            return kEmpty;
        if (!value->is_array())
            Fail(key, "must be a list");
        return *value;
    }

    // The typed readers look their keys up here, so an explicit null acts like a missing key, and
    // "quiz": null means a scene without a quiz. The returned pointer leads into the wrapped JSON
    // and is valid only as long as that is.
    const json* Find(const char* key) const {
        auto found = object_.find(key);
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }

    // An empty key blames the object itself. With the place "classrooms[1]" and the key "code" the
    // message starts "content: classrooms[1].code".
    [[noreturn]] void Fail(std::string_view key, std::string_view problem) const {
        std::string place = key.empty() ? where_ : fmt::format("{}.{}", where_, key);
        throw std::runtime_error(fmt::format("content: {} {}", place, problem));
    }

    const std::string& Where() const { return where_; }

private:
    const json& object_;
    std::string where_;
};

std::string Place(const char* list, std::size_t index) {
    return fmt::format("{}[{}]", list, index);
}

void RequireSegment(const Fields& fields, const char* key, const std::string& value) {
    if (!StorageFiles::IsSafeSegment(value)) {
        fields.Fail(key, "must be usable as one folder name (no '/', '\\', '..')");
    }
}

// Choices have to be read before answers, since each answer is checked against their number.
QuestionRecord ReadQuestion(const Fields& fields) {
    QuestionRecord question;
    question.text = fields.Text("text");
    question.type = fields.Text("type", false);
    // An empty type gets the same default as a missing one.
    if (question.type.empty())
        question.type = "multiple_choice";
    question.choices = fields.Texts("choices");
    for (const auto& answer : fields.List("answers")) {
        if (!answer.is_number_integer())
            fields.Fail("answers", "must hold choice indices");
        auto index = answer.get<long long>();
        // With four choices, 0 to 3 pass and 4 fails. Checking before the cast keeps a huge index
        // from wrapping into the valid range.
        if (index < 0 || index >= static_cast<long long>(question.choices.size())) {
            fields.Fail("answers", "names a choice that does not exist");
        }
        question.answers.push_back(static_cast<int>(index));
    }
    // Also catches a missing "answers" key, which List hands over as an empty list.
    if (question.answers.empty())
        fields.Fail("answers", "must name at least one correct choice");
    question.anchor = fields.Number("anchor", 0);
    question.score = fields.Number("score", 1);
    question.image_name = fields.Text("image_name", false);
    if (!question.image_name.empty())
        RequireSegment(fields, "image_name", question.image_name);
    return question;
}

// No result means the scene has no quiz. A quiz that is present but faulty throws instead, so the
// two cases cannot be confused.
std::optional<QuizRecord> ReadQuiz(const Fields& scene) {
    const json* value = scene.Find("quiz");
    if (!value)
        return std::nullopt;
    Fields fields(*value, scene.Where() + ".quiz");
    QuizRecord quiz;
    quiz.time_limit_minutes = fields.Number("question_time_limit_minutes", 0);
    // The fallback of 0 sends a missing limit into this same check, which makes the key mandatory.
    if (quiz.time_limit_minutes <= 0) {
        fields.Fail("question_time_limit_minutes", "must be a positive number of minutes");
    }
    quiz.allow_retake = fields.Flag("allow_retake", false);
    const auto& questions = fields.List("questions");
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // The places nest: the third question of the first scene is reported as
        // "scenes[0].quiz.questions[2]".
        quiz.questions.push_back(
            ReadQuestion(Fields(questions[i], fields.Where() + Place(".questions", i))));
    }
    return quiz;
}

// The member pointer selects which string field to compare, so one function serves uids, codes and
// devices. The later entry is blamed: if users 0 and 2 share a uid, the message names "users[2]".
template <typename Record>
void RequireUnique(const std::vector<Record>& records, std::string Record::*key, const char* list,
                   const char* name) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!seen.insert(records[i].*key).second) {
            throw std::runtime_error(fmt::format("content: {}.{} \"{}\" is used twice",
                                                 Place(list, i), name, records[i].*key));
        }
    }
}

// A linear search for an exact match in which the first hit wins. The result points into the
// vector, so it must not be used after the vector has grown or been destroyed.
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

// The map needs a std::string for its lookup, hence the copy. Only a language without an entry
// falls back to the general description; an entry that is empty is returned as it is.
std::string SceneRecord::DescriptionIn(std::string_view language) const {
    auto found = descriptions.find(std::string(language));
    return found != descriptions.end() ? found->second : description;
}

// Loading has checked owner_uid and name as single folder names, so each adds exactly one level to
// the path. Records built in other ways need the same check first.
std::string SceneRecord::FolderPath() const {
    return fmt::format("orvana-lab/UserData/{}/{}", owner_uid, name);
}

// Binary mode passes the bytes to the parser unchanged. Failures up to the parse name the file;
// those from FromJson name the entry inside it.
ContentStore ContentStore::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(fmt::format("cannot read {}", file.string()));
    std::stringstream text;
    text << in.rdbuf();
    json content;
    if (!ParseUntrustedJson(text.str(), content)) {
        throw std::runtime_error(fmt::format("{} is not valid JSON", file.string()));
    }
    return FromJson(content);
}

// Sections are read in order of dependence: classrooms refer to users and scenes, so both must
// already be in the store. The first fault throws and discards the local store, so a caller never
// sees partly loaded content. A missing section counts as an empty one.
ContentStore ContentStore::FromJson(const json& content) {
    Fields root(content, "content.json");
    ContentStore store;

    const auto& users = root.List("users");
    for (std::size_t i = 0; i < users.size(); ++i) {
        Fields fields(users[i], Place("users", i));
        UserRecord user;
        user.uid = fields.Text("uid");
        RequireSegment(fields, "uid", user.uid);
        user.name = fields.Text("name");
        user.email = fields.Text("email");
        user.google_sub = fields.Text("google_sub", false);
        user.picture = fields.Text("picture", false);
        store.users_.push_back(std::move(user));
    }
    // Runs after the whole list is read, so a malformed entry is reported before a repeated uid.
    RequireUnique(store.users_, &UserRecord::uid, "users", "uid");

    const auto& scenes = root.List("scenes");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        Fields fields(scenes[i], Place("scenes", i));
        SceneRecord scene;
        scene.uid = fields.Text("uid");
        scene.name = fields.Text("name");
        RequireSegment(fields, "name", scene.name);
        scene.owner_uid = fields.Text("owner_uid");
        // The owner is checked as a folder name because FolderPath builds on it; it is not looked
        // up among the users.
        RequireSegment(fields, "owner_uid", scene.owner_uid);
        scene.author = fields.Text("author");
        scene.description = fields.Text("description", false);
        if (const json* descriptions = fields.Find("descriptions")) {
            // Building this wrapper refuses anything but an object before items() runs. That
            // matters because items() would also walk a list, with the indices as keys.
            Fields by_language(*descriptions, fields.Where() + ".descriptions");
            for (const auto& [language, text] : descriptions->items()) {
                if (!text.is_string())
                    by_language.Fail(language, "must be a string");
                scene.descriptions[language] = text.get<std::string>();
            }
        }
        scene.demo = fields.Flag("demo", false);
        scene.quiz = ReadQuiz(fields);
        store.scenes_.push_back(std::move(scene));
    }
    RequireUnique(store.scenes_, &SceneRecord::uid, "scenes", "uid");

    const auto& classrooms = root.List("classrooms");
    for (std::size_t i = 0; i < classrooms.size(); ++i) {
        Fields fields(classrooms[i], Place("classrooms", i));
        ClassroomRecord classroom;
        classroom.uid = fields.Text("uid");
        classroom.name = fields.Text("name");
        classroom.author = fields.Text("author");
        classroom.description = fields.Text("description", false);
        classroom.owner_uid = fields.Text("owner_uid");
        classroom.code = fields.Text("code");
        // The test for empty is needed because all_of is true for an empty range. The code stays
        // text, so "0042" and "42" are different codes.
        if (classroom.code.empty() || !std::all_of(classroom.code.begin(), classroom.code.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; })) {
            fields.Fail("code", "must be a string of digits");
        }
        classroom.open = fields.Flag("open", true);
        classroom.capacity = fields.Number("capacity", 0);
        if (classroom.capacity < 0)
            fields.Fail("capacity", "must be 0 (no limit) or more");
        classroom.scenes = fields.Texts("scenes");
        for (const auto& uid : classroom.scenes) {
            // Searches the scenes stored above, which is why this section cannot be moved ahead of
            // them.
            if (!store.Scene(uid))
                fields.Fail("scenes", fmt::format("names unknown scene {}", uid));
        }
        classroom.members = fields.Texts("members");
        for (const auto& uid : classroom.members) {
            if (!FindBy(store.users_, &UserRecord::uid, uid)) {
                fields.Fail("members", fmt::format("names unknown user {}", uid));
            }
        }
        store.classrooms_.push_back(std::move(classroom));
    }
    // Both fields serve as lookup keys, and uniqueness gives Classroom and ClassroomByCode at most
    // one possible answer.
    RequireUnique(store.classrooms_, &ClassroomRecord::uid, "classrooms", "uid");
    RequireUnique(store.classrooms_, &ClassroomRecord::code, "classrooms", "code");

    const auto& translations = root.List("translations");
    for (std::size_t i = 0; i < translations.size(); ++i) {
        // As with descriptions, the wrapper is built first so that items() below meets only an
        // object.
        Fields fields(translations[i], Place("translations", i));
        std::map<std::string, std::string> entry;
        for (const auto& [key, text] : translations[i].items()) {
            if (!text.is_string())
                fields.Fail(key, "must be a string");
            entry[key] = text.get<std::string>();
        }
        // Translation reads this key with at(), which would throw on an entry without it.
        if (!entry.count("original"))
            fields.Fail("original", "is missing");
        store.translations_.push_back(std::move(entry));
    }

    const auto& versions = root.List("viewer_versions");
    for (std::size_t i = 0; i < versions.size(); ++i) {
        Fields fields(versions[i], Place("viewer_versions", i));
        // Braced initialisers are evaluated from left to right, so an entry lacking both device
        // and version is reported for the device.
        store.viewer_versions_.push_back(
            {fields.Text("device"), fields.Text("version"), fields.Flag("force_update", false)});
    }
    RequireUnique(store.viewer_versions_, &ViewerVersionRecord::device, "viewer_versions",
                  "device");

    const auto& links = root.List("video_links");
    for (std::size_t i = 0; i < links.size(); ++i) {
        Fields fields(links[i], Place("video_links", i));
        VideoLinkRecord link{fields.Text("url"), fields.Text("file")};
        // Only the form of the path is checked here; the file itself is not opened.
        if (!StorageFiles::SplitPath(link.file))
            fields.Fail("file", "must be a storage path");
        store.video_links_.push_back(std::move(link));
    }
    return store;
}

const ClassroomRecord* ContentStore::Classroom(std::string_view uid) const {
    return FindBy(classrooms_, &ClassroomRecord::uid, uid);
}

const ClassroomRecord* ContentStore::ClassroomByCode(std::string_view code) const {
    return FindBy(classrooms_, &ClassroomRecord::code, code);
}

const SceneRecord* ContentStore::Scene(std::string_view uid) const {
    return FindBy(scenes_, &SceneRecord::uid, uid);
}

// Names are compared exactly, and the first entry wins if an original is listed twice, since
// loading does not check these for repeats.
const std::map<std::string, std::string>* ContentStore::Translation(
    std::string_view original) const {
    for (const auto& entry : translations_) {
        if (entry.at("original") == original)
            return &entry;
    }
    return nullptr;
}

const ViewerVersionRecord* ContentStore::ViewerVersion(std::string_view device) const {
    return FindBy(viewer_versions_, &ViewerVersionRecord::device, device);
}

// The address must match the listed one character for character. Repeated addresses are accepted
// at load, and the first one then answers.
const VideoLinkRecord* ContentStore::VideoLink(std::string_view url) const {
    return FindBy(video_links_, &VideoLinkRecord::url, url);
}

}  // namespace orvana::backend
