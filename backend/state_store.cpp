// Every value from outside is bound as a statement parameter; one connection behind one lock
// keeps the threads of the server from interleaving transactions.
#include "backend/state_store.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

#include "backend/digest.h"
#include "engine/codec/hex.h"

namespace orvana::backend {
namespace {

// Keeps accounts, refresh tokens, memberships, quiz attempts, viewing records and a signing key in
// one SQLite file. A typical call takes mutex_, builds a Statement, binds its values in order and
// steps through the rows; SQLite errors surface as std::runtime_error. Join and RecordAttempt wrap
// a check and a write in one transaction, so that no other connection can change the answer in
// between. Execute, CountAttempts and Statement take no lock and rely on their callers.
constexpr int kRefreshTokensPerAccount = 20;

// Runs at every start, so each statement must do nothing when its object exists. Changing a column
// here leaves the tables of an existing file as they were.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  user_id TEXT PRIMARY KEY, google_sub TEXT, email TEXT, name TEXT, picture TEXT);
CREATE INDEX IF NOT EXISTS accounts_by_sub ON accounts (google_sub);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  digest TEXT PRIMARY KEY, user_id TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS seeded_classrooms (classroom_uid TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS memberships (
  user_id TEXT NOT NULL, classroom_uid TEXT NOT NULL, joined INTEGER NOT NULL,
  PRIMARY KEY (user_id, classroom_uid));
CREATE TABLE IF NOT EXISTS quiz_attempts (
  id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, scene_uid TEXT NOT NULL,
  classroom_uid TEXT NOT NULL, answers TEXT NOT NULL, score INTEGER NOT NULL,
  submitted_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS viewing_stats (
  id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, email TEXT, login_time TEXT, scene_name TEXT,
  classroom_uid TEXT, scene_data TEXT NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS viewer_logs (
  id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, log_text TEXT NOT NULL,
  received_at INTEGER NOT NULL);
)sql";

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// A prepared statement with bound parameters, stepped row by row.
class StateStore::Statement {
public:
    // When prepare fails, statement_ is null and the destructor does not run, so throwing here
    // leaves nothing to finalize.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            Fail();
    }
    ~Statement() { sqlite3_finalize(statement_); }

    // Fills the next parameter; SQLite numbers them from 1, hence the increment first. There is no
    // reset, so a Statement serves one execution.
    Statement& Bind(const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before
        // the statement is stepped.
        Check(sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(std::int64_t number) {
        Check(sqlite3_bind_int64(statement_, ++bound_, number));
        return *this;
    }

    // True while there is a row to read.
    bool Step() {
        int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            Fail();
        return false;
    }
    void Run() {
        while (Step()) {
        }
    }

    // The text is fetched before its byte count, as fetching may convert the value and change the
    // length. The copy is needed because SQLite's pointer dies at the next step. NULL becomes an
    // empty string.
    std::string Text(int column) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(
                          text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    // NULL reads as 0, which Join relies on for MAX over an empty classroom.
    std::int64_t Number(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    void Check(int result) {
        if (result != SQLITE_OK)
            Fail();
    }
    // sqlite3_errmsg describes the connection's most recent call, so nothing may use db_ between
    // the failure and this.
    [[noreturn]] void Fail() {
        throw std::runtime_error(fmt::format("state store: {}", sqlite3_errmsg(db_)));
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

// A throwing constructor skips the destructor, so both failure paths close the handle themselves.
StateStore::StateStore(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that must be closed; it is null when SQLite
        // could not allocate one. The message is copied first because closing invalidates it.
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error(
            fmt::format("cannot open state file {}: {}", file.string(), error));
    }
    // Waits up to 5 seconds for a lock held by another connection before a call fails as busy;
    // mutex_ covers only this one.
    sqlite3_busy_timeout(db_, 5000);
    try {
        Execute("PRAGMA journal_mode=WAL");
        Execute(kSchema);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

StateStore::~StateStore() {
    sqlite3_close(db_);
}

// Takes no lock, so that it can run inside a transaction whose caller holds mutex_. The message
// belongs to SQLite and is copied and freed before the throw.
void StateStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(fmt::format("state store: {}", text));
    }
}

// A known user_id keeps its row and has the other four columns overwritten, empty values included.
void StateStore::SaveAccount(const Account& account) {
    std::lock_guard lock(mutex_);
    Statement(db_,
              "INSERT INTO accounts (user_id, google_sub, email, name, picture) "
              "VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
              "google_sub = excluded.google_sub, email = excluded.email, name = excluded.name, "
              "picture = excluded.picture")
        .Bind(account.user_id)
        .Bind(account.google_sub)
        .Bind(account.email)
        .Bind(account.name)
        .Bind(account.picture)
        .Run();
}

// condition becomes part of the SQL, so it must be fixed text with one parameter in it, while
// value is bound. With several matches, LIMIT 1 takes whichever SQLite meets first.
std::optional<Account> StateStore::FindAccountWhere(const char* condition,
                                                    const std::string& value) {
    std::lock_guard lock(mutex_);
    Statement query(db_, fmt::format("SELECT user_id, google_sub, email, name, picture "
                                     "FROM accounts WHERE {} LIMIT 1",
                                     condition)
                             .c_str());
    query.Bind(value);
    if (!query.Step())
        return std::nullopt;
    // Filled by position: the SELECT order must follow the fields of Account, as a swap of two
    // strings would still compile.
    return Account{query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4)};
}

std::optional<Account> StateStore::FindAccount(const std::string& user_id) {
    return FindAccountWhere("user_id = ?", user_id);
}

std::optional<Account> StateStore::FindAccountByGoogleSub(const std::string& sub) {
    // Without the second test an empty sub would match an account stored with an empty one.
    return FindAccountWhere("google_sub = ? AND google_sub != ''", sub);
}

std::optional<Account> StateStore::FindAccountByEmail(const std::string& email) {
    // SQLite's built-in lower() folds only ASCII letters. The second test keeps an empty address
    // from matching accounts stored with none.
    return FindAccountWhere("lower(email) = lower(?) AND email != ''", email);
}

void StateStore::AddRefreshToken(const std::string& token_digest, const std::string& user_id) {
    std::lock_guard lock(mutex_);
    Statement(
        db_, "INSERT OR REPLACE INTO refresh_tokens (digest, user_id, created_at) VALUES (?, ?, ?)")
        .Bind(token_digest)
        .Bind(user_id)
        .Bind(Now())
        .Run();
    // Keeps the newest 20 of this user, so adding a 21st drops the oldest. rowid settles ties
    // within one second, and ?1 appears twice but is bound once.
    Statement(db_,
              "DELETE FROM refresh_tokens WHERE user_id = ?1 AND digest NOT IN (SELECT digest "
              "FROM refresh_tokens WHERE user_id = ?1 ORDER BY created_at DESC, rowid DESC "
              "LIMIT ?2)")
        .Bind(user_id)
        .Bind(static_cast<std::int64_t>(kRefreshTokensPerAccount))
        .Run();
}

std::optional<std::string> StateStore::RefreshTokenOwner(const std::string& token_digest) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT user_id FROM refresh_tokens WHERE digest = ?");
    query.Bind(token_digest);
    if (!query.Step())
        return std::nullopt;
    return query.Text(0);
}

// Applies the list once per classroom: the row in seeded_classrooms marks it done, so a member who
// left is not brought back by a later call. An empty list marks it too.
void StateStore::SeedMembers(const std::string& classroom_uid,
                             const std::vector<std::string>& members) {
    std::lock_guard lock(mutex_);
    Statement seeded(db_, "INSERT OR IGNORE INTO seeded_classrooms (classroom_uid) VALUES (?)");
    seeded.Bind(classroom_uid).Run();
    // The count belongs to the connection's last write, so it must be read before another
    // statement writes.
    if (sqlite3_changes(db_) == 0)
        return;
    // Gives the members rising values in list order: three seeded at 1000 get 1000, 1001 and 1002.
    // These can run ahead of the clock, which Join allows for.
    std::int64_t order = Now();
    for (const auto& member : members) {
        Statement(db_,
                  "INSERT OR IGNORE INTO memberships (user_id, classroom_uid, joined) "
                  "VALUES (?, ?, ?)")
            .Bind(member)
            .Bind(classroom_uid)
            .Bind(order++)
            .Run();
    }
}

JoinOutcome StateStore::Join(const std::string& user_id, const std::string& classroom_uid,
                             int capacity) {
    std::lock_guard lock(mutex_);
    // BEGIN IMMEDIATE takes the write lock before the count, so another process cannot fill the
    // last seat in between. It stands outside the try because a ROLLBACK without a transaction
    // would itself fail.
    Execute("BEGIN IMMEDIATE");
    try {
        Statement member(db_, "SELECT 1 FROM memberships WHERE user_id = ? AND classroom_uid = ?");
        member.Bind(user_id).Bind(classroom_uid);
        JoinOutcome outcome = JoinOutcome::Joined;
        // Checked before the capacity, so a member of a full classroom gets AlreadyMember and not
        // Full.
        if (member.Step()) {
            outcome = JoinOutcome::AlreadyMember;
        } else {
            Statement count(
                db_, "SELECT COUNT(*), MAX(joined) FROM memberships WHERE classroom_uid = ?");
            count.Bind(classroom_uid);
            // An aggregate without GROUP BY gives exactly one row, so the result needs no test.
            count.Step();
            // A capacity of 0 or less means no limit; with 30, the 30th member gets in and the
            // 31st is refused.
            if (capacity > 0 && count.Number(0) >= capacity) {
                outcome = JoinOutcome::Full;
            } else {
                // Join order must survive several joins within one second.
                std::int64_t joined = std::max(Now(), count.Number(1) + 1);
                // In a classroom seeded up to 1002, a join at 1001 is stored as 1003.
                Statement(
                    db_,
                    "INSERT INTO memberships (user_id, classroom_uid, joined) VALUES (?, ?, ?)")
                    .Bind(user_id)
                    .Bind(classroom_uid)
                    .Bind(joined)
                    .Run();
            }
        }
        Execute("COMMIT");
        return outcome;
    } catch (...) {
        // Leaving the try block has finalized its statements, so none of them is still open during
        // the rollback.
        Execute("ROLLBACK");
        throw;
    }
}

bool StateStore::Leave(const std::string& user_id, const std::string& classroom_uid) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM memberships WHERE user_id = ? AND classroom_uid = ?")
        .Bind(user_id)
        .Bind(classroom_uid)
        .Run();
    // False when there was no such membership. It is read under the same lock, or another thread's
    // write could change the count.
    return sqlite3_changes(db_) > 0;
}

bool StateStore::IsMember(const std::string& user_id, const std::string& classroom_uid) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT 1 FROM memberships WHERE user_id = ? AND classroom_uid = ?");
    query.Bind(user_id).Bind(classroom_uid);
    return query.Step();
}

std::vector<std::string> StateStore::ClassroomsOf(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    // One user may have the same joined value in two classrooms, so rowid breaks the tie.
    Statement query(db_,
                    "SELECT classroom_uid FROM memberships WHERE user_id = ? "
                    "ORDER BY joined, rowid");
    query.Bind(user_id);
    std::vector<std::string> classrooms;
    while (query.Step())
        classrooms.push_back(query.Text(0));
    return classrooms;
}

// The caller must hold mutex_: RecordAttempt calls this within its own transaction, and
// AttemptCount takes the lock for it.
int StateStore::CountAttempts(const std::string& user_id, const std::string& scene_uid,
                              const std::string& classroom_uid) {
    Statement query(db_,
                    "SELECT COUNT(*) FROM quiz_attempts WHERE user_id = ? AND scene_uid = ? AND "
                    "classroom_uid = ?");
    query.Bind(user_id).Bind(scene_uid).Bind(classroom_uid);
    query.Step();
    return static_cast<int>(query.Number(0));
}

int StateStore::AttemptCount(const std::string& user_id, const std::string& scene_uid,
                             const std::string& classroom_uid) {
    std::lock_guard lock(mutex_);
    return CountAttempts(user_id, scene_uid, classroom_uid);
}

// Returns false and stores nothing when an attempt exists and retakes are off. Counting and
// inserting share one transaction, so two submissions at once cannot both pass as the first.
bool StateStore::RecordAttempt(const QuizAttempt& attempt, bool allow_retake) {
    std::lock_guard lock(mutex_);
    Execute("BEGIN IMMEDIATE");
    try {
        bool allowed = allow_retake || CountAttempts(attempt.user_id, attempt.scene_uid,
                                                     attempt.classroom_uid) == 0;
        if (allowed) {
            Statement(db_,
                      "INSERT INTO quiz_attempts (user_id, scene_uid, classroom_uid, answers, "
                      "score, submitted_at) VALUES (?, ?, ?, ?, ?, ?)")
                .Bind(attempt.user_id)
                .Bind(attempt.scene_uid)
                .Bind(attempt.classroom_uid)
                .Bind(attempt.answers)
                .Bind(static_cast<std::int64_t>(attempt.score))
                .Bind(Now())
                .Run();
        }
        // Also ends the transaction of a refused attempt, which wrote nothing.
        Execute("COMMIT");
        return allowed;
    } catch (...) {
        Execute("ROLLBACK");
        throw;
    }
}

std::vector<QuizAttempt> StateStore::Attempts(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    // SQLite assigns id as one above the largest in the table, so this is the order of submission.
    Statement query(db_,
                    "SELECT user_id, scene_uid, classroom_uid, answers, score FROM quiz_attempts "
                    "WHERE user_id = ? ORDER BY id");
    query.Bind(user_id);
    std::vector<QuizAttempt> attempts;
    while (query.Step()) {
        attempts.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(3),
                            static_cast<int>(query.Number(4))});
    }
    return attempts;
}

// Adds a row at each call and does not merge repeats.
void StateStore::SaveViewingStats(const ViewingStatsRow& row) {
    std::lock_guard lock(mutex_);
    Statement(db_,
              "INSERT INTO viewing_stats (user_id, email, login_time, scene_name, classroom_uid, "
              "scene_data, received_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Bind(row.user_id)
        .Bind(row.email)
        .Bind(row.login_time)
        .Bind(row.scene_name)
        .Bind(row.classroom_uid)
        .Bind(row.scene_data)
        .Bind(Now())
        .Run();
}

std::vector<ViewingStatsRow> StateStore::ViewingStats(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    // received_at is stored but not returned; id alone gives the order of arrival.
    Statement query(db_,
                    "SELECT user_id, email, login_time, scene_name, classroom_uid, scene_data "
                    "FROM viewing_stats WHERE user_id = ? ORDER BY id");
    query.Bind(user_id);
    std::vector<ViewingStatsRow> rows;
    while (query.Step()) {
        rows.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4),
                        query.Text(5)});
    }
    return rows;
}

void StateStore::SaveViewerLog(const ViewerLogRow& row) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO viewer_logs (user_id, log_text, received_at) VALUES (?, ?, ?)")
        .Bind(row.user_id)
        .Bind(row.log_text)
        .Bind(Now())
        .Run();
}

std::vector<ViewerLogRow> StateStore::ViewerLogs(const std::string& user_id) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT user_id, log_text FROM viewer_logs WHERE user_id = ? ORDER BY id");
    query.Bind(user_id);
    std::vector<ViewerLogRow> rows;
    while (query.Step())
        rows.push_back({query.Text(0), query.Text(1)});
    return rows;
}

// Offers a new random key on each call, but the insert is ignored once one exists, so the stored
// key comes back, as hex text. Reading it back also lets two processes that start on the same file
// agree on one key.
std::string StateStore::SigningKey() {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT OR IGNORE INTO meta (key, value) VALUES ('signing_key', ?)")
        .Bind(engine::HexEncode(RandomBytes(32)))
        .Run();
    Statement query(db_, "SELECT value FROM meta WHERE key = 'signing_key'");
    query.Step();
    return query.Text(0);
}

}  // namespace orvana::backend
