// The lesson content of a data folder, read once from DIR/content.json: accounts, classrooms
// with their codes, scenes and their quizzes, object name translations, viewer versions and
// the video files behind video links. Storage files live beside it under DIR/storage.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/content_problems.h"

namespace orvana::backend {

struct UserRecord {
    std::string uid;
    std::string name;
    std::string email;
    std::string google_sub;
    std::string picture;
};

struct ClassroomRecord {
    std::string uid;
    std::string name;
    std::string author;
    std::string description;
    std::string owner_uid;
    std::string code;  // digits; leading zeros belong to the code
    bool open = true;
    int capacity = 0;  // 0: no limit
    std::vector<std::string> scenes;
    std::vector<std::string> members;  // members when the state file is new
};

struct QuestionRecord {
    std::string text;
    std::string type;
    std::vector<std::string> choices;
    std::vector<int> answers;  // indices of the correct choices
    int anchor = 0;
    int score = 1;
    std::string image_name;
};

struct QuizRecord {
    int time_limit_minutes = 0;
    bool allow_retake = false;
    std::vector<QuestionRecord> questions;
};

struct SceneRecord {
    std::string uid;
    std::string name;
    std::string owner_uid;
    std::string author;
    std::string description;
    std::map<std::string, std::string> descriptions;  // by language, e.g. "indonesian"
    bool demo = false;
    std::optional<QuizRecord> quiz;

    std::string DescriptionIn(std::string_view language) const;
    // The scene's folder in storage: "orvana-lab/UserData/<owner_uid>/<name>".
    std::string FolderPath() const;
    std::string DocumentPath() const { return FolderPath() + "/Viewer.json"; }
};

struct ViewerVersionRecord {
    std::string device;
    std::string version;
    bool force_update = false;
};

struct VideoLinkRecord {
    std::string url;
    std::string file;  // storage path of the MP4 file
};

class ContentStore {
public:
    // The largest content file read.
    static constexpr std::size_t kMaxContentBytes = std::size_t(16) << 20;

    // Reads and checks a content file; throws std::runtime_error listing every problem, one a
    // line ("content.json:12:15: error: classrooms[1].code must be a string of digits").
    static ContentStore Load(const std::filesystem::path& file);
    // Reads and checks a content file, adding every problem to `problems` (named as `shown`);
    // entries with problems are kept as far as they read, so that their lessons can be checked.
    static ContentStore Read(const std::filesystem::path& file, const std::string& shown,
                             std::vector<ContentProblem>& problems);

    const std::vector<UserRecord>& Users() const { return users_; }
    const std::vector<ClassroomRecord>& Classrooms() const { return classrooms_; }
    const std::vector<SceneRecord>& Scenes() const { return scenes_; }

    const ClassroomRecord* Classroom(std::string_view uid) const;
    const ClassroomRecord* ClassroomByCode(std::string_view code) const;
    const SceneRecord* Scene(std::string_view uid) const;
    // Entries with "original" and one key per language; none for names without translations.
    const std::map<std::string, std::string>* Translation(std::string_view original) const;
    const ViewerVersionRecord* ViewerVersion(std::string_view device) const;
    const VideoLinkRecord* VideoLink(std::string_view url) const;

private:
    void ReadContent(const nlohmann::json& content, JsonFileProblems& problems);

    std::vector<UserRecord> users_;
    std::vector<ClassroomRecord> classrooms_;
    std::vector<SceneRecord> scenes_;
    std::vector<std::map<std::string, std::string>> translations_;
    std::vector<ViewerVersionRecord> viewer_versions_;
    std::vector<VideoLinkRecord> video_links_;
};

}  // namespace orvana::backend
