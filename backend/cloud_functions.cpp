// What each function does: classroom membership, scene lists and documents, quizzes scored on
// the server, the media cache check, records the viewer posts, and a few service values.
#include "backend/cloud_functions.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "backend/digest.h"
#include "backend/untrusted_json.h"
#include "backend/utc_time.h"
#include "engine/codec/percent_encoding.h"

namespace orvana::backend {
namespace {

using nlohmann::json;

// Limits every list read through RequireList, so a list of 10000 entries passes and one of 10001
// fails the call before a handler loops over it.
constexpr std::size_t kMaxListItems = 10000;
// 16777216 bytes. ReadSmallFile treats a larger file the same as one it cannot read.
constexpr std::size_t kMaxDocumentBytes = 16 * 1024 * 1024;

// Marked noreturn so that functions returning a value, such as TextOrNumber, can end in it. Call
// catches the exception and answers with HTTP 400.
[[noreturn]] void Invalid(const std::string& message) {
    throw CallableError("INVALID_ARGUMENT", message);
}

// An empty string passes. Handlers that need more, such as the digits of a classroom code, test
// for it themselves.
std::string RequireText(const json& data, const char* key) {
    auto found = data.find(key);
    if (found == data.end() || !found->is_string()) {
        Invalid(fmt::format("\"{}\" must be a string.", key));
    }
    return found->get<std::string>();
}

// Returns a reference into data rather than a copy, so the result must not outlive the request's
// JSON.
const json& RequireList(const json& data, const char* key) {
    auto found = data.find(key);
    if (found == data.end() || !found->is_array())
        Invalid(fmt::format("\"{}\" must be a list.", key));
    if (found->size() > kMaxListItems)
        Invalid(fmt::format("\"{}\" has too many entries.", key));
    return *found;
}

// "english" unless the caller names another language.
std::string LanguageOf(const json& data) {
    // A missing, empty or non-string language falls back to English instead of failing the call,
    // because it only affects the wording of replies.
    auto found = data.find("language");
    if (found == data.end() || !found->is_string() || found->get<std::string>().empty()) {
        return "english";
    }
    std::string language = found->get<std::string>();
    // Message::In compares with lower-case "indonesian", so "Indonesian" has to be lowered first.
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return language;
}

// A message of the classroom functions in the caller's language.
struct Message {
    const char* english;
    const char* indonesian;
    // The text is picked at run time, so fmt cannot check it while compiling and needs
    // fmt::runtime. Each text may use one {} at most: a second one would throw when the message is
    // built. Any language other than "indonesian" gets the English text.
    std::string In(std::string_view language, std::string_view name) const {
        return fmt::format(fmt::runtime(language == "indonesian" ? indonesian : english), name);
    }
};

constexpr Message kNoSuchCode{"No classroom has the code {}.", "Tidak ada kelas dengan kode {}."};
constexpr Message kNoSuchClassroom{"The classroom {} does not exist.", "Kelas {} tidak ada."};
constexpr Message kClosed{"The classroom {} is closed and does not accept new students.",
                          "Kelas {} sudah ditutup dan tidak menerima siswa baru."};
constexpr Message kFull{"The classroom {} is full.", "Kelas {} sudah penuh."};

// The reply leaves out the record's open flag, capacity and scene list. Join errors and the scene
// list function report on those instead.
json ClassroomJson(const ClassroomRecord& classroom) {
    return {{"uid", classroom.uid},
            {"name", classroom.name},
            {"author", classroom.author},
            {"description", classroom.description},
            {"owner_uid", classroom.owner_uid}};
}

// Only the description depends on the language; the other fields are the same for all callers.
json SceneJson(const SceneRecord& scene, std::string_view language) {
    return {{"uid", scene.uid},
            {"name", scene.name},
            {"owner_uid", scene.owner_uid},
            {"author", scene.author},
            {"description", scene.DescriptionIn(language)}};
}

json SceneList(const std::vector<const SceneRecord*>& scenes, std::string_view language) {
    // Starts as an explicit array so that no scenes gives {"scene_list": []} and not null.
    json list = json::array();
    for (const auto* scene : scenes)
        list.push_back(SceneJson(*scene, language));
    return {{"scene_list", list}};
}

// Missing and null both give empty text, a number becomes its JSON text (1700000000 gives
// "1700000000"), and any other type fails the call.
std::string TextOrNumber(const json& data, const char* key) {
    auto found = data.find(key);
    if (found == data.end() || found->is_null())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number())
        return found->dump();
    Invalid(fmt::format("\"{}\" must be a string.", key));
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload reports a missing file through error instead of throwing. The size
    // is checked before the file is opened, so an oversized one is never loaded.
    auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxDocumentBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives empty text here, not nullopt, so the caller's JSON parsing has to deal
    // with it.
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<int> HttpStatusOfErrorWord(std::string_view word) {
    // Built once, on the first call. std::less<> lets find take the string_view directly without
    // making a std::string.
    static const std::map<std::string, int, std::less<>> kStatuses = {
        {"CANCELLED", 499},           {"UNKNOWN", 500},         {"INVALID_ARGUMENT", 400},
        {"DEADLINE_EXCEEDED", 504},   {"NOT_FOUND", 404},       {"ALREADY_EXISTS", 409},
        {"PERMISSION_DENIED", 403},   {"UNAUTHENTICATED", 401}, {"RESOURCE_EXHAUSTED", 429},
        {"FAILED_PRECONDITION", 400}, {"ABORTED", 409},         {"OUT_OF_RANGE", 400},
        {"UNIMPLEMENTED", 501},       {"INTERNAL", 500},        {"UNAVAILABLE", 503},
        {"DATA_LOSS", 500},
    };
    auto found = kStatuses.find(word);
    if (found == kStatuses.end())
        return std::nullopt;
    return found->second;
}

CallReply CloudFunctions::ErrorReply(std::string_view status, std::string_view message) {
    json error = {{"error", {{"status", status}, {"message", message}}}};
    // A status word missing from the table is still sent in the body, but with HTTP 500.
    // "NOT_FOUND" gives 404.
    return {HttpStatusOfErrorWord(status).value_or(500), WriteJson(error)};
}

// The four services are kept as references and must outlive this object. The handlers registered
// here capture this, which holds because the mutex member prevents copying and moving. After
// construction functions_ is only read, so Call needs no lock for it.
CloudFunctions::CloudFunctions(const ContentStore& content, const StorageFiles& storage,
                               StateStore& state, const AuthService& auth)
    : content_(content), storage_(storage), state_(state), auth_(auth) {
    RegisterClassroomFunctions();
    RegisterSceneFunctions();
    RegisterQuizFunctions();
    RegisterRecordFunctions();
}

// Registering a name a second time replaces the earlier function without notice, so names must be
// unique across the four Register...Functions methods.
void CloudFunctions::Register(std::string name, bool needs_token, Handler handler) {
    functions_[std::move(name)] = Function{needs_token, std::move(handler)};
}

// The names come out in sorted order because functions_ is a std::map.
std::vector<std::string> CloudFunctions::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, function] : functions_)
        names.push_back(name);
    return names;
}

// An unknown name counts as needing a token, which is the stricter answer.
bool CloudFunctions::NeedsToken(std::string_view name) const {
    auto found = functions_.find(std::string(name));
    return found == functions_.end() || found->second.needs_token;
}

// The checks run in a fixed order: name, method, content type, body, token, then the handler. The
// first failure decides the reply, so a request with both a broken body and no token gets
// INVALID_ARGUMENT, not UNAUTHENTICATED.
CallReply CloudFunctions::Call(std::string_view name, const CallRequest& request) const {
    auto found = functions_.find(std::string(name));
    if (found == functions_.end()) {
        return ErrorReply("NOT_FOUND", fmt::format("There is no function named {}.", name));
    }
    if (request.method != "POST") {
        return ErrorReply("INVALID_ARGUMENT",
                          fmt::format("Request has invalid method. {}", request.method));
    }
    // Parameters after the semicolon are ignored, so "application/json; charset=utf-8" passes.
    // Without a semicolon find returns npos and the whole value is compared. The comparison is
    // exact, including letter case.
    if (request.content_type.substr(0, request.content_type.find(';')) != "application/json") {
        return ErrorReply("INVALID_ARGUMENT", "Request has incorrect Content-Type.");
    }
    json body;
    // Extra keys are refused too: {"data": {}, "x": 1} has size 2 and fails. The object test comes
    // before the key tests because they only make sense on an object.
    if (!ParseUntrustedJson(request.body, body) || !body.is_object() || body.size() != 1 ||
        !body.contains("data")) {
        return ErrorReply("INVALID_ARGUMENT",
                          "The request body must be a JSON object with the single key \"data\".");
    }
    // {"data": null} is treated as an empty object, so functions without parameters accept it and
    // handlers can rely on data being an object.
    json data = body["data"].is_null() ? json::object() : body["data"];
    if (!data.is_object())
        return ErrorReply("INVALID_ARGUMENT", "\"data\" must be an object.");

    // Stays empty for functions registered without a token; their authorization value is not
    // looked at.
    std::optional<Account> caller;
    if (found->second.needs_token) {
        TokenCheck check = auth_.CheckBearer(request.authorization);
        // Only Valid goes on to the handler. A new TokenStatus value needs its own case here,
        // since without one the handler of a token function would run with a null caller.
        switch (check.status) {
            case TokenStatus::Valid:
                caller = std::move(check.account);
                break;
            case TokenStatus::Missing:
                return ErrorReply("UNAUTHENTICATED", "The request has no ID token.");
            case TokenStatus::Malformed:
                return ErrorReply("UNAUTHENTICATED", "The ID token is not valid.");
            case TokenStatus::Expired:
                return ErrorReply("UNAUTHENTICATED", "The ID token has expired.");
            case TokenStatus::UnknownAccount:
                return ErrorReply("UNAUTHENTICATED", "The ID token names no known account.");
        }
    }
    try {
        // Handlers registered with needs_token true can use caller without a null check; the
        // others get null. The pointer refers to a local variable, so a handler must not keep it
        // after returning.
        json result = found->second.handler(caller ? &*caller : nullptr, data);
        return {200, WriteJson(json{{"result", result}})};
    } catch (const CallableError& error) {
        return ErrorReply(error.Status(), error.what());
    } catch (const std::exception& error) {
        // The details go only to stderr, while the caller gets a fixed text. The name is copied
        // into a std::string because %s needs a terminating zero, which a string_view does not
        // promise.
        std::fprintf(stderr, "orvana-backend: %s failed: %s\n", std::string(name).c_str(),
                     error.what());
        return ErrorReply("INTERNAL", "Internal error.");
    }
}

// Settles only that the scene exists. Handlers that limit access add CanSeeScene, QuizClassroom or
// an owner comparison after it.
const SceneRecord& CloudFunctions::SceneFor(const json& data) const {
    std::string uid = RequireText(data, "scene_uid");
    const SceneRecord* scene = content_.Scene(uid);
    if (!scene)
        throw CallableError("NOT_FOUND", fmt::format("There is no scene {}.", uid));
    return *scene;
}

bool CloudFunctions::BelongsTo(const Account& caller, const ClassroomRecord& classroom) const {
    // The owner belongs to the classroom without a membership record, and the state store is not
    // asked in that case.
    return classroom.owner_uid == caller.user_id || state_.IsMember(caller.user_id, classroom.uid);
}

// A scene is visible when it is a demo, when the caller owns it, or when at least one classroom
// holding it is the caller's. The scene is looked for in a classroom before BelongsTo runs, so
// membership is only looked up for classrooms that hold it.
bool CloudFunctions::CanSeeScene(const Account& caller, const SceneRecord& scene) const {
    if (scene.demo || scene.owner_uid == caller.user_id)
        return true;
    for (const auto& classroom : content_.Classrooms()) {
        if (std::find(classroom.scenes.begin(), classroom.scenes.end(), scene.uid) !=
                classroom.scenes.end() &&
            BelongsTo(caller, classroom)) {
            return true;
        }
    }
    return false;
}

void CloudFunctions::RegisterClassroomFunctions() {
    Register("viewerGetClassroomByCode", true, [this](const Account*, const json& data) {
        std::string code = RequireText(data, "classroom_code");
        // The empty test is needed because all_of is true for an empty range. The code stays text
        // throughout, so "0042" keeps its leading zeros.
        if (code.empty() ||
            !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            Invalid("\"classroom_code\" must be a string of digits.");
        }
        const ClassroomRecord* classroom = content_.ClassroomByCode(code);
        if (!classroom)
            throw CallableError("NOT_FOUND", kNoSuchCode.In(LanguageOf(data), code));
        return ClassroomJson(*classroom);
    });

    Register("viewerRegisterToClassroom", true, [this](const Account* caller, const json& data) {
        std::string uid = RequireText(data, "classroom_uid");
        std::string language = LanguageOf(data);
        const ClassroomRecord* classroom = content_.Classroom(uid);
        if (!classroom)
            throw CallableError("NOT_FOUND", kNoSuchClassroom.In(language, uid));
        // A caller who is already a member skips the closed and full checks and gets success, so
        // repeating the call does no harm even after the classroom has closed or filled up.
        if (!state_.IsMember(caller->user_id, uid)) {
            if (!classroom->open) {
                throw CallableError("PERMISSION_DENIED", kClosed.In(language, classroom->name));
            }
            // The capacity is passed to Join and only its outcome is read, instead of counting
            // members here first. Any outcome other than Full counts as success.
            if (state_.Join(caller->user_id, uid, classroom->capacity) == JoinOutcome::Full) {
                throw CallableError("PERMISSION_DENIED", kFull.In(language, classroom->name));
            }
        }
        return json{{"success", true}};
    });

    Register("viewerGetClassroomList", true, [this](const Account* caller, const json&) {
        json list = json::array();
        for (const auto& uid : state_.ClassroomsOf(caller->user_id)) {
            // A membership whose classroom is no longer in the content is left out of the list
            // without an error.
            if (const ClassroomRecord* classroom = content_.Classroom(uid)) {
                list.push_back(ClassroomJson(*classroom));
            }
        }
        return json{{"classroom_list", list}};
    });

    Register("viewerUnregisterClassroom", true, [this](const Account* caller, const json& data) {
        std::string uid = RequireText(data, "classroom_uid");
        // Leaving twice fails the second time with NOT_FOUND, unlike joining twice. The content
        // store is not asked, so a member can also leave a classroom that has been removed from
        // the content.
        if (!state_.Leave(caller->user_id, uid)) {
            throw CallableError("NOT_FOUND", "You are not a member of this classroom.");
        }
        return json{{"success", true}};
    });
}

void CloudFunctions::RegisterSceneFunctions() {
    Register(
        "viewerGetSceneListFromClassroomID", true, [this](const Account* caller, const json& data) {
            std::string uid = RequireText(data, "classroom_uid");
            const ClassroomRecord* classroom = content_.Classroom(uid);
            if (!classroom)
                throw CallableError("NOT_FOUND", kNoSuchClassroom.In(LanguageOf(data), uid));
            // Comes after the existence check, so an unknown classroom gives NOT_FOUND and a known
            // one the caller does not belong to gives PERMISSION_DENIED. The owner passes as well.
            if (!BelongsTo(*caller, *classroom)) {
                throw CallableError("PERMISSION_DENIED", "You are not a member of this classroom.");
            }
            std::vector<const SceneRecord*> scenes;
            for (const auto& scene_uid : classroom->scenes)
                scenes.push_back(content_.Scene(scene_uid));
            return SceneList(scenes, LanguageOf(data));
        });

    Register("creatorGetSceneList", true, [this](const Account* caller, const json& data) {
        std::vector<const SceneRecord*> scenes;
        // The pointers collected here are used after the loop, so Scenes() has to return a
        // reference to the store's own list and not a temporary one.
        for (const auto& scene : content_.Scenes()) {
            if (scene.owner_uid == caller->user_id)
                scenes.push_back(&scene);
        }
        return SceneList(scenes, LanguageOf(data));
    });

    // The list is the same for every account, but a valid token is still required.
    Register("viewerGetSceneDemo", true, [this](const Account*, const json& data) {
        std::vector<const SceneRecord*> scenes;
        for (const auto& scene : content_.Scenes()) {
            if (scene.demo)
                scenes.push_back(&scene);
        }
        return SceneList(scenes, LanguageOf(data));
    });

    Register("viewerGetSceneData", true, [this](const Account*, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        auto file = storage_.Resolve(scene.DocumentPath());
        // An unresolved path, a missing file, an unreadable one and one over the size limit all
        // end in the same NOT_FOUND below.
        auto text = file ? ReadSmallFile(*file) : std::nullopt;
        if (!text)
            throw CallableError("NOT_FOUND", "The scene has no document.");
        json document;
        // The document is parsed so that it goes into the reply as JSON and not as a quoted
        // string. The message thrown here does reach the caller, unlike that of an unexpected
        // exception.
        if (!ParseUntrustedJson(*text, document)) {
            throw CallableError("INTERNAL", "The scene document is not valid JSON.");
        }
        return document;
    });

    Register("getTranslatedObject", true, [this](const Account*, const json& data) {
        const json& names = RequireList(data, "object");
        json entries = json::array();
        std::set<std::string> listed;
        for (const auto& name : names) {
            if (!name.is_string())
                Invalid("\"object\" must hold only names.");
            const auto* translation = content_.Translation(name.get<std::string>());
            // Names without a translation are skipped, and a repeated name is listed once, at its
            // first place. If only "chair" is known, ["chair", "lamp", "chair"] gives one entry.
            if (translation && listed.insert(name.get<std::string>()).second) {
                entries.push_back(*translation);
            }
        }
        return json{{"objList", entries}};
    });

    Register("beginDownloadData", true, [this](const Account*, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        json verdicts = json::array();
        // Gives one verdict per item in the order of the request. A single malformed item fails
        // the whole call.
        for (const auto& item : RequireList(data, "items")) {
            if (!item.is_object())
                Invalid("\"items\" must hold objects with \"file\" and \"hash\".");
            std::string file = RequireText(item, "file");
            std::string hash = RequireText(item, "hash");
            std::optional<std::string> stored;
            // A name that fails this check is reported like a missing file and not as an error, so
            // the other items still get their verdicts.
            if (StorageFiles::IsSafeSegment(file)) {
                if (auto path = storage_.Resolve(scene.FolderPath() + "/" + file)) {
                    stored = ChecksumOf(*path);
                }
            }
            // The client's hash must be the Base64 MD5 that ChecksumOf returns, compared as exact
            // text. The reply carries the stored file's hash when there is one and otherwise
            // echoes the client's.
            const char* message = !stored           ? "File not exist"
                                  : *stored == hash ? "File same"
                                                    : "File different";
            verdicts.push_back(
                {{"file", file}, {"hash", stored.value_or(hash)}, {"message", message}});
        }
        return verdicts;
    });

    Register("getMP4URL", true, [this](const Account*, const json& data) {
        std::string url = RequireText(data, "url");
        const VideoLinkRecord* link = content_.VideoLink(url);
        if (!link)
            throw CallableError("NOT_FOUND", "No video file is known for this link.");
        // public_url_ is read at call time, so it can be set after construction. While it is empty
        // the result starts with "/storage/".
        return json{{"url", public_url_ + "/storage/" + engine::PercentEncodePath(link->file)}};
    });
}

// Takes the file's stamp, looks for a remembered checksum with an equal stamp, and otherwise
// hashes the file and takes the stamp again before remembering the result.
std::optional<std::string> CloudFunctions::ChecksumOf(const std::filesystem::path& file) const {
    constexpr std::size_t kRemembered = 4096;
    auto stampOf = [](const std::filesystem::path& path) -> std::optional<FileStamp> {
        struct stat info {};
        // stat follows symbolic links, so the stamp describes the target. Directories and other
        // non-regular files count as having no checksum.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        // Joins seconds and nanoseconds into one number: 2 s and 5 ns give 2000000005. Two writes
        // within the same second can then still be told apart.
        auto ns = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
        return FileStamp{
            static_cast<std::uintmax_t>(info.st_dev), static_cast<std::uintmax_t>(info.st_ino),
            static_cast<std::uintmax_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
    };
    const std::optional<FileStamp> before = stampOf(file);
    if (!before)
        return std::nullopt;
    {
        std::lock_guard lock(checksums_mutex_);
        auto found = checksums_.find(file);
        if (found != checksums_.end() && found->second.stamp == *before)
            return found->second.md5;
    }
    // Runs without the lock, so hashing a large file does not hold up other calls. Two calls may
    // hash the same file at once, which costs time but does not harm the result.
    auto md5 = Md5Base64OfFile(file);
    // Only a file that stayed the same while it was read is remembered.
    if (md5 && stampOf(file) == before) {
        std::lock_guard lock(checksums_mutex_);
        // Bounds the memory by dropping all entries at 4096 instead of tracking which are old.
        // Dropped checksums are worked out again when next asked for.
        if (checksums_.size() >= kRemembered)
            checksums_.clear();
        checksums_[file] = {*before, *md5};
    }
    return md5;
}

json CloudFunctions::QuestionsOf(const SceneRecord& scene, bool with_answers) const {
    // A scene without a quiz and one whose quiz has no questions get the same reply, with all
    // three keys present.
    if (!scene.quiz || scene.quiz->questions.empty()) {
        return {{"questions_available", false},
                {"questions", json::array()},
                {"question_time_limit_minutes", 0}};
    }
    json questions = json::array();
    // The order is the question's position from 0. SubmitAnswers uses the number the client sends
    // back as an index into the same list, so the two must keep matching.
    int order = 0;
    for (const auto& question : scene.quiz->questions) {
        // "answers" is present either way and is merely empty without with_answers, so both
        // audiences get the same shape. A question without an image gets an empty image_path
        // instead of the bare folder path.
        questions.push_back({
            {"text", question.text},
            {"type", question.type},
            {"order", order++},
            {"choices", question.choices},
            {"answers", with_answers ? json(question.answers) : json::array()},
            {"anchor", question.anchor},
            {"score", question.score},
            {"image_name", question.image_name},
            {"image_path", question.image_name.empty()
                               ? std::string()
                               : scene.FolderPath() + "/" + question.image_name},
        });
    }
    return {{"questions_available", true},
            {"questions", questions},
            {"question_time_limit_minutes", scene.quiz->time_limit_minutes}};
}

const ClassroomRecord& CloudFunctions::QuizClassroom(const Account& caller,
                                                     const SceneRecord& scene,
                                                     const json& data) const {
    // An absent uid and an empty one are both refused below as PERMISSION_DENIED, while one of the
    // wrong type fails in RequireText as INVALID_ARGUMENT.
    std::string uid = data.contains("classroom_uid") ? RequireText(data, "classroom_uid") : "";
    if (uid.empty()) {
        throw CallableError("PERMISSION_DENIED",
                            "A quiz is taken in one of your classrooms; none was named.");
    }
    const ClassroomRecord* classroom = content_.Classroom(uid);
    // An unknown classroom is refused the same way as one the caller does not belong to. The
    // message then shows the uid, as there is no record to take a name from.
    if (!classroom || !BelongsTo(caller, *classroom)) {
        throw CallableError("PERMISSION_DENIED",
                            fmt::format("You are not a member of the classroom {}.",
                                        classroom ? classroom->name : uid));
    }
    // Membership alone is not enough: the attempt is counted per classroom, so the scene must be
    // part of the one named.
    if (std::find(classroom->scenes.begin(), classroom->scenes.end(), scene.uid) ==
        classroom->scenes.end()) {
        throw CallableError("PERMISSION_DENIED",
                            fmt::format("The classroom {} does not hold the scene {}.",
                                        classroom->name, scene.name));
    }
    return *classroom;
}

json CloudFunctions::SubmitAnswers(const Account& caller, const SceneRecord& scene,
                                   const json& data, const std::string* classroom_uid) const {
    const json& answers = RequireList(data, "question_answers");
    if (!scene.quiz)
        throw CallableError("FAILED_PRECONDITION", "This scene has no quiz.");

    // Each question scores its points when exactly its correct choices are selected.
    const auto& questions = scene.quiz->questions;
    // One slot per question. An empty optional means no entry was sent, which differs from an
    // entry with nothing selected: a question with no correct choices scores only for the latter.
    std::vector<std::optional<std::set<int>>> chosen(questions.size());
    for (const auto& entry : answers) {
        if (!entry.is_object() || !entry.contains("order") || !entry["order"].is_number_integer() ||
            !entry.contains("answers") || !entry["answers"].is_array()) {
            Invalid(
                "Each entry of \"question_answers\" needs an \"order\" and a list of \"answers\".");
        }
        // A set makes order and repeats irrelevant: [2, 0, 2] is the same selection as [0, 2].
        std::set<int> selected;
        for (const auto& answer : entry["answers"]) {
            if (!answer.is_number_integer())
                Invalid("\"answers\" must hold choice indices.");
            auto index = answer.get<long long>();
            // Indices outside this range are dropped without an error, which also keeps the cast
            // to int within bounds.
            if (index >= 0 && index < 1000000)
                selected.insert(static_cast<int>(index));
        }
        auto order = entry["order"].get<long long>();
        // The first entry for a question wins and later ones are ignored, as are orders outside
        // the quiz. The range test must come before chosen[order] is read.
        if (order >= 0 && order < static_cast<long long>(questions.size()) && !chosen[order]) {
            chosen[order] = std::move(selected);
        }
    }
    int score = 0;
    int max_score = 0;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // Counts unanswered questions too. With questions worth 5 and 10 and only the first one
        // right, the reply is score 5 of max_score 15.
        max_score += questions[i].score;
        std::set<int> correct(questions[i].answers.begin(), questions[i].answers.end());
        // There are no partial points: if {0, 2} is correct, both {0} and {0, 1, 2} score nothing.
        if (chosen[i] && *chosen[i] == correct)
            score += questions[i].score;
    }
    if (classroom_uid) {
        // Keeps the list as the client sent it, including entries the scoring ignored.
        QuizAttempt attempt{caller.user_id, scene.uid, *classroom_uid, WriteJson(answers), score};
        // RecordAttempt decides the retake rule as it stores. A refused attempt throws before the
        // return below, so its score is not reported.
        if (!state_.RecordAttempt(attempt, scene.quiz->allow_retake)) {
            throw CallableError("FAILED_PRECONDITION",
                                "You have already taken this quiz in this classroom.");
        }
    }
    return {{"score", score}, {"max_score", max_score}};
}

void CloudFunctions::RegisterQuizFunctions() {
    Register("viewerGetQuestionsFromScene", true, [this](const Account* caller, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        if (!CanSeeScene(*caller, scene)) {
            throw CallableError("PERMISSION_DENIED",
                                "This scene is not in any of your classrooms.");
        }
        // Students get the questions without their correct answers; the server scores.
        return QuestionsOf(scene, false);
    });

    Register("creatorGetQuestionsFromScene", true, [this](const Account* caller, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        // Stricter than CanSeeScene: being a member or the scene being a demo does not help here,
        // because the reply includes the correct answers.
        if (scene.owner_uid != caller->user_id) {
            throw CallableError("PERMISSION_DENIED",
                                "Only the author of a scene can read its answers.");
        }
        return QuestionsOf(scene, true);
    });

    // The classroom check and the one-attempt rule of viewerSubmitQuestionAnswers.
    Register("accountCanTakeQuiz", true, [this](const Account* caller, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        // Throws for a wrong classroom, so false means only that the quiz is missing or empty, or
        // that the single attempt is used up.
        const ClassroomRecord& classroom = QuizClassroom(*caller, scene, data);
        if (!scene.quiz || scene.quiz->questions.empty())
            return json(false);
        // With retakes allowed the attempts are not counted at all. This answer is only a
        // forecast; the binding check is made by RecordAttempt when the answers are submitted.
        return json(scene.quiz->allow_retake ||
                    state_.AttemptCount(caller->user_id, scene.uid, classroom.uid) == 0);
    });

    Register("viewerSubmitQuestionAnswers", true, [this](const Account* caller, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        const ClassroomRecord& classroom = QuizClassroom(*caller, scene, data);
        // Passing the uid is what makes SubmitAnswers store the attempt.
        return SubmitAnswers(*caller, scene, data, &classroom.uid);
    });

    // The author trying a quiz from the gallery: any classroom (or none), nothing stored.
    Register("creatorSubmitQuestionAnswers", true, [this](const Account* caller, const json& data) {
        const SceneRecord& scene = SceneFor(data);
        // The value is not used, but one of the wrong type still fails the call.
        if (data.contains("classroom_uid"))
            RequireText(data, "classroom_uid");
        if (scene.owner_uid != caller->user_id) {
            throw CallableError("PERMISSION_DENIED",
                                "Only the author of a scene can try its quiz here.");
        }
        // The null classroom skips RecordAttempt, so the author can repeat this as often as needed
        // whatever the retake setting.
        return SubmitAnswers(*caller, scene, data, nullptr);
    });
}

void CloudFunctions::RegisterRecordFunctions() {
    Register("viewerSaveUserStats", true, [this](const Account* caller, const json& data) {
        auto scene_data = data.find("scene_data");
        if (scene_data == data.end() || !scene_data->is_object()) {
            Invalid("\"scene_data\" must be an object.");
        }
        // Unlike RequireText this accepts a missing or non-string value and gives empty text.
        // Nothing is lost, as the whole scene_data is stored alongside.
        auto text_in_scene = [&](const char* key) {
            auto found = scene_data->find(key);
            return found != scene_data->end() && found->is_string() ? found->get<std::string>()
                                                                    : std::string();
        };
        // The account id comes from the checked token, whereas the email and login time are taken
        // as the request gives them. The values are matched by position and are all text, so
        // swapping two would still compile.
        state_.SaveViewingStats({caller->user_id, TextOrNumber(data, "email"),
                                 TextOrNumber(data, "login_time"), text_in_scene("scene_name"),
                                 text_in_scene("classroom_uid"), WriteJson(*scene_data)});
        return json{{"success", true}};
    });

    Register("viewerPostLog", true, [this](const Account* caller, const json& data) {
        // The log text must be present but may be empty. It is stored under the caller's account
        // id.
        state_.SaveViewerLog({caller->user_id, RequireText(data, "log_text")});
        return json{{"success", true}};
    });

    // Registered without a token, so the caller is null; the handler uses neither argument.
    Register("getCurrentTime", false,
             [](const Account*, const json&) { return json(UtcTimestampNow()); });

    // Needs no token, so a viewer can ask before signing in. force_update is only passed on;
    // nothing here compares versions.
    Register("getViewerVersion", false, [this](const Account*, const json& data) {
        std::string device = RequireText(data, "device");
        const ViewerVersionRecord* version = content_.ViewerVersion(device);
        if (!version)
            throw CallableError("NOT_FOUND",
                                fmt::format("No viewer version is published for {}.", device));
        return json{{"device", version->device},
                    {"version", version->version},
                    {"force_update", version->force_update}};
    });
}

}  // namespace orvana::backend
