// Everything the back end learns while it runs, kept in one SQLite file: accounts, refresh
// tokens (as digests only), classroom memberships, quiz attempts, viewing statistics, viewer
// logs and the token signing key when none is given. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace orvana::backend {

struct Account {
    std::string user_id;
    std::string google_sub;
    std::string email;
    std::string name;
    std::string picture;
};

struct QuizAttempt {
    std::string user_id;
    std::string scene_uid;
    std::string classroom_uid;
    std::string answers;  // JSON text
    int score = 0;
};

struct ViewingStatsRow {
    std::string user_id;
    std::string email;
    std::string login_time;
    std::string scene_name;
    std::string classroom_uid;
    std::string scene_data;  // JSON text
};

struct ViewerLogRow {
    std::string user_id;
    std::string log_text;
};

enum class JoinOutcome { Joined, AlreadyMember, Full };

class StateStore {
public:
    // Opens or creates the file; throws std::runtime_error when it cannot.
    explicit StateStore(const std::filesystem::path& file);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    void SaveAccount(const Account& account);
    std::optional<Account> FindAccount(const std::string& user_id);
    std::optional<Account> FindAccountByGoogleSub(const std::string& sub);
    std::optional<Account> FindAccountByEmail(const std::string& email);

    // Keeps the newest few tokens of each account.
    void AddRefreshToken(const std::string& token_digest, const std::string& user_id);
    std::optional<std::string> RefreshTokenOwner(const std::string& token_digest);

    // Seeds members of a classroom the first time this state file meets the classroom.
    void SeedMembers(const std::string& classroom_uid, const std::vector<std::string>& members);
    // Checks the capacity (0: none) and joins in one transaction.
    JoinOutcome Join(const std::string& user_id, const std::string& classroom_uid, int capacity);
    bool Leave(const std::string& user_id, const std::string& classroom_uid);
    bool IsMember(const std::string& user_id, const std::string& classroom_uid);
    // In the order the user joined them.
    std::vector<std::string> ClassroomsOf(const std::string& user_id);

    int AttemptCount(const std::string& user_id, const std::string& scene_uid,
                     const std::string& classroom_uid);
    // Stores the attempt unless retakes are not allowed and the user already has one for this
    // scene and classroom; check and insert are one transaction. False when refused.
    bool RecordAttempt(const QuizAttempt& attempt, bool allow_retake);
    std::vector<QuizAttempt> Attempts(const std::string& user_id);

    void SaveViewingStats(const ViewingStatsRow& row);
    std::vector<ViewingStatsRow> ViewingStats(const std::string& user_id);
    void SaveViewerLog(const ViewerLogRow& row);
    std::vector<ViewerLogRow> ViewerLogs(const std::string& user_id);

    // The key that signs ID tokens when none is configured: random, made once per state file.
    std::string SigningKey();

private:
    class Statement;
    void Execute(const char* sql);
    // Callers hold mutex_.
    int CountAttempts(const std::string& user_id, const std::string& scene_uid,
                      const std::string& classroom_uid);
    // condition is one of our own fixed texts with a single parameter.
    std::optional<Account> FindAccountWhere(const char* condition, const std::string& value);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace orvana::backend
