// The cloud functions the viewer calls by name, with the callable protocol around them: a POST
// whose JSON body is {"data": ...}, answered {"result": ...} or {"error": {"status",
// "message"}} with the HTTP status of the status word.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backend/auth_service.h"
#include "backend/content_store.h"
#include "backend/state_store.h"
#include "backend/storage_files.h"

namespace orvana::backend {

// A failure a function reports to its caller, e.g. {"PERMISSION_DENIED", "The classroom is full."}.
class CallableError : public std::runtime_error {
public:
    CallableError(std::string status, const std::string& message)
        : std::runtime_error(message), status_(std::move(status)) {}
    const std::string& Status() const { return status_; }

private:
    std::string status_;
};

// HTTP status of a callable error status word ("NOT_FOUND" -> 404); none for unknown words.
std::optional<int> HttpStatusOfErrorWord(std::string_view word);

// An HTTP answer of a function call: status and JSON text.
struct CallReply {
    int http_status = 200;
    std::string body;
};

struct CallRequest {
    std::string_view method;
    std::string_view content_type;
    std::string_view authorization;
    std::string_view body;
};

class CloudFunctions {
public:
    CloudFunctions(const ContentStore& content, const StorageFiles& storage, StateStore& state,
                   const AuthService& auth);

    // Base of the addresses that replies hand out (video files), e.g. "http://127.0.0.1:8080".
    void SetPublicUrl(std::string url) { public_url_ = std::move(url); }

    bool Exists(std::string_view name) const { return functions_.count(std::string(name)) > 0; }
    CallReply Call(std::string_view name, const CallRequest& request) const;
    std::vector<std::string> Names() const;
    bool NeedsToken(std::string_view name) const;

    static CallReply ErrorReply(std::string_view status, std::string_view message);

private:
    // The signed-in account, or null for functions without a token.
    using Handler =
        std::function<nlohmann::json(const Account* caller, const nlohmann::json& data)>;
    struct Function {
        bool needs_token = true;
        Handler handler;
    };

    void Register(std::string name, bool needs_token, Handler handler);
    void RegisterClassroomFunctions();
    void RegisterSceneFunctions();
    void RegisterQuizFunctions();
    void RegisterRecordFunctions();

    const SceneRecord& SceneFor(const nlohmann::json& data) const;
    bool CanSeeScene(const Account& caller, const SceneRecord& scene) const;
    bool BelongsTo(const Account& caller, const ClassroomRecord& classroom) const;
    nlohmann::json QuestionsOf(const SceneRecord& scene, bool with_answers) const;
    // The classroom a viewer quiz counts in: "classroom_uid" must name a classroom the caller
    // belongs to that holds the scene; PERMISSION_DENIED otherwise.
    const ClassroomRecord& QuizClassroom(const Account& caller, const SceneRecord& scene,
                                         const nlohmann::json& data) const;
    // Scores the answers; stores them as an attempt in classroom_uid when given one, refusing a
    // second attempt unless the quiz allows retakes.
    nlohmann::json SubmitAnswers(const Account& caller, const SceneRecord& scene,
                                 const nlohmann::json& data,
                                 const std::string* classroom_uid) const;
    // Base64 MD5 of a stored file, remembered while its size and time stay the same.
    std::optional<std::string> ChecksumOf(const std::filesystem::path& file) const;

    const ContentStore& content_;
    const StorageFiles& storage_;
    StateStore& state_;
    const AuthService& auth_;
    std::string public_url_;
    std::map<std::string, Function> functions_;
    // A remembered checksum holds while the file is the same one, unchanged: same device and
    // inode (not replaced by a rename), size, modification and status-change times (the latter
    // cannot be set back, so a copy that keeps an old modification time is still noticed).
    struct FileStamp {
        std::uintmax_t device = 0, inode = 0, size = 0;
        std::int64_t modified_ns = 0, changed_ns = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Checksum {
        FileStamp stamp;
        std::string md5;
    };
    mutable std::mutex checksums_mutex_;
    mutable std::map<std::filesystem::path, Checksum> checksums_;
};

}  // namespace orvana::backend
