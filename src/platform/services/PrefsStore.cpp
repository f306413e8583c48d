#include "platform/services/PrefsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/services/PrivateDir.h"
#include "platform/services/UtcTime.h"

namespace ms {
namespace {

// A write waits this long for another connection's lock before it counts as failed.
constexpr int kBusyTimeoutMs = 250;
// A disk that keeps failing would otherwise log on every write.
constexpr std::size_t kWriteFailuresLogged = 20;

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string SqliteError(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int sysErr = db ? sqlite3_system_errno(db) : 0;
    if (sysErr != 0) text += " (" + ErrnoText(sysErr) + ")";
    return text;
}

// Codes that say the file itself is unusable, as opposed to a condition of the machine (a lock held
// elsewhere, a full disk, a file or log we may not open) that a healthy store can also meet.
bool MeansBrokenFile(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:
            return true;
        default:
            return false;
    }
}

// Runs a statement that yields at most one text value of interest (the first column of the first row).
int QueryText(sqlite3* db, const char* sql, std::string* firstValue) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (firstValue) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The folder entry of a new file (and of the WAL) must reach the disk too, or a power cut can lose
// the whole store.
void SyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A URI that names `path` exactly, whatever characters it holds.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* const kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

bool FolderWritable(const std::string& path) {
    return ::access(std::filesystem::path(path).parent_path().c_str(), W_OK) == 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

PrefsStore::~PrefsStore() { Close(); }

void PrefsStore::Close() {
    CloseConnection();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    needsRepair_ = false;
    readWithoutLog_ = false;
    values_.clear();
    unsaved_.clear();
    writeFailures_ = 0;
    path_.clear();
}

void PrefsStore::CloseConnection() {
    if (write_) sqlite3_finalize(write_);
    write_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PrefsStore::Open(const std::string& dataDir) {
    Close();
    path_ = (std::filesystem::path(dataDir) / kFileName).string();

    std::string error;
    if (!PrivateDir::Ensure(dataDir, &error)) {
        Log::Write("PrefsStore: no store in '" + dataDir + "': " + error + "; progress is kept in memory for this run");
        return false;
    }
    // Taken before anything may be repaired or moved aside: another copy of the game on this folder
    // may have just made the store we would otherwise take for broken.
    if (!TakeLock(dataDir, &error)) {
        std::string readError;
        const Failure failure = Inspect(&readError);
        std::string line = "PrefsStore: " + error + "; ";
        if (failure == Failure::None || readWithoutLog_) {
            line += "progress is read from '" + path_ + "' but what this run changes is kept in memory";
        } else {
            values_.clear();
            line += "'" + path_ + "' cannot be read either (" + readError + "); progress is kept in memory for this run";
        }
        Log::Write(line);
        return false;
    }

    const Failure failure = OpenFile(&error);
    if (failure == Failure::None && !needsRepair_) return true;
    if (failure == Failure::Environment) {
        Log::Write("PrefsStore: cannot open '" + path_ + "': " + error + "; " +
                   (values_.empty() && !readWithoutLog_ ? "progress is kept in memory for this run"
                                    : "its progress is read but what this run changes is kept in memory"));
        return false;
    }

    // A sound store of an older layout is copied over rather than lost.
    const bool repair = failure == Failure::None;
    const std::map<std::string, int, std::less<>> kept = repair ? values_ : decltype(values_){};
    if (repair) {
        CloseConnection();
        error = "its table has no key to update values by";
    }
    std::string moveError;
    const std::string keptAs = MoveAside(&moveError);
    if (keptAs.empty()) {
        Log::Write("PrefsStore: '" + path_ + "' cannot be used (" + error + ") and cannot be moved aside (" +
                   moveError + "); progress is kept in memory for this run");
        return false;
    }
    const bool fresh = OpenFile(&error) == Failure::None;
    for (const auto& [key, value] : kept) values_.insert_or_assign(key, value);
    if (repair && fresh) {
        // One transaction: a few hundred values would otherwise cost as many syncs.
        QueryText(db_, "BEGIN", nullptr);
        for (const auto& [key, value] : kept) Save(key, value);
        QueryText(db_, "COMMIT", nullptr);
    }
    Log::Write("PrefsStore: '" + path_ + "' cannot be used (" + error + "); kept it as '" + keptAs + "' and " +
               (repair ? "copied its " + std::to_string(kept.size()) + " values into" : std::string("started")) +
               " a fresh store" + (fresh ? "" : ", which cannot be made; progress is kept in memory for this run"));
    return fresh;
}

bool PrefsStore::TakeLock(const std::string& dataDir, std::string* error) {
    const std::string lockPath = (std::filesystem::path(dataDir) / kLockFileName).string();
    std::string why;
    const int fd = PrivateDir::OpenFile(lockPath, O_RDWR | O_CREAT, &why);
    if (fd < 0) {
        *error = "cannot open its lock file '" + lockPath + "': " + why;
        if (!FolderWritable(lockPath)) *error += "; the folder is not writable";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        *error = err == EWOULDBLOCK ? "'" + dataDir + "' is in use by another running copy of the game"
                                    : "cannot lock '" + lockPath + "': " + ErrnoText(err);
        return false;
    }
    lockFd_ = fd;
    return true;
}

PrefsStore::Failure PrefsStore::Inspect(std::string* error) {
    values_.clear();
    needsRepair_ = false;
    readWithoutLog_ = false;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return Failure::None;
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        return Failure::BrokenFile;
    }
    // A file we may not read says nothing about its content: it stays where it is.
    std::string why;
    const int fd = PrivateDir::OpenFile(path_, O_RDONLY, &why, true);
    if (fd < 0) {
        *error = "cannot read it: " + why;
        return Failure::Environment;
    }
    ::close(fd);

    Failure failure = Examine(false, error);
    if (failure == Failure::Environment) {
        // Reading through the log needs a writable index beside the file, which a full disk denies;
        // the file alone still holds everything up to the last checkpoint.
        values_.clear();
        std::string again;
        if (Examine(true, &again) == Failure::None) {
            readWithoutLog_ = true;
            *error += "; read it without its log";
        } else {
            values_.clear();
        }
    }
    if (failure == Failure::BrokenFile) values_.clear();
    return failure;
}

PrefsStore::Failure PrefsStore::OpenFile(std::string* error) {
    const Failure failure = Inspect(error);
    if (failure != Failure::None || needsRepair_) return failure;
    if (!Exists(path_)) {
        // Made here so that it is private from the first byte; the log files take its mode.
        std::string why;
        const int fd = PrivateDir::OpenFile(path_, O_RDWR | O_CREAT | O_EXCL, &why);
        if (fd < 0) {
            *error = "cannot create it: " + why;
            if (!FolderWritable(path_)) *error += "; the folder is not writable";
            return Failure::Environment;
        }
        ::close(fd);
    }

    // From here on the file is a sound store (or there is none yet): trouble lies with the machine, and
    // the values read so far stay readable from memory.
    auto fail = [&](int rc, const std::string& what) {
        *error = what + ": " + SqliteError(db_, rc);
        if (!FolderWritable(path_)) *error += "; the folder is not writable";
        CloseConnection();
        return Failure::Environment;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open it for writing");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite quietly opens a file it may not write read-only.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        *error = "the file is read-only";
        CloseConnection();
        return Failure::Environment;
    }

    std::string mode;
    rc = QueryText(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return fail(rc, "cannot switch to write-ahead logging");
    if (mode != "wal") return fail(SQLITE_ERROR, "cannot switch to write-ahead logging (mode '" + mode + "')");
    rc = QueryText(db_, "PRAGMA synchronous=FULL", nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot set durable writes");
    rc = QueryText(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                   nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create its table");
    rc = sqlite3_prepare_v2(db_, kUpsert, -1, &write_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot prepare writes");

    SyncFolder(std::filesystem::path(path_).parent_path().string());
    return Failure::None;
}

PrefsStore::Failure PrefsStore::Examine(bool fileOnly, std::string* error) {
    // Read-only, so that a file found unusable is kept exactly as it was: a writable connection would
    // fold or delete its -wal on close and switch its journal mode.
    sqlite3* db = nullptr;
    int rc = fileOnly ? sqlite3_open_v2(FileUri(path_, "immutable=1").c_str(), &db,
                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                      : sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    auto finish = [&](Failure kind, const std::string& why) {
        if (kind != Failure::None) *error = why;
        sqlite3_close_v2(db);
        return kind;
    };
    auto fail = [&](int rc, const std::string& what) {
        return finish(MeansBrokenFile(rc) ? Failure::BrokenFile : Failure::Environment,
                      what + ": " + SqliteError(db, rc));
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string others;
    const char* const otherTables =
        "SELECT group_concat(name, ', ') FROM sqlite_schema WHERE type = 'table' AND name <> 'prefs' "
        "AND name NOT LIKE 'sqlite_%'";
    rc = QueryText(db, otherTables, &others);
    if ((rc & 0xff) == SQLITE_READONLY && !fileOnly) {
        // A crash left a write-ahead log that only a writer may recover; recovery keeps every committed
        // write, so let one do it and look again.
        sqlite3_close_v2(db);
        db = nullptr;
        sqlite3* writer = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(writer, kBusyTimeoutMs);
            QueryText(writer, "SELECT count(*) FROM sqlite_schema", nullptr);
        }
        sqlite3_close_v2(writer);
        rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = QueryText(db, otherTables, &others);
    }
    if (rc != SQLITE_OK) return fail(rc, "cannot read it");
    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return fail(rc, "cannot check it");
    if (check != "ok") return finish(Failure::BrokenFile, "damaged: " + check);

    std::string prefsTables;
    rc = QueryText(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &prefsTables);
    if (rc != SQLITE_OK) return fail(rc, "cannot read its tables");
    if (prefsTables == "0") {
        // A database of some other program: keep it rather than add our table to it.
        if (!others.empty()) return finish(Failure::BrokenFile, "it is a database of another kind (tables " + others + ")");
        return finish(Failure::None, "");
    }

    sqlite3_stmt* read = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &read, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "unexpected layout");
    std::size_t skipped = 0;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const sqlite3_int64 value = sqlite3_column_int64(read, 1);
        const unsigned char* key = sqlite3_column_text(read, 0);
        if (!key || sqlite3_column_type(read, 1) != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            ++skipped;
            continue;
        }
        values_.insert_or_assign(std::string(reinterpret_cast<const char*>(key), sqlite3_column_bytes(read, 0)),
                                 static_cast<int>(value));
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) return fail(rc, "cannot read its values");
    // A table without a key on its names (an old or hand-made file) cannot take the updates.
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) != SQLITE_OK) needsRepair_ = true;
    sqlite3_finalize(upsert);
    if (skipped > 0) {
        Log::Write("PrefsStore: ignored " + std::to_string(skipped) + " entries of '" + path_ +
                   "' that are not 32-bit integers");
    }
    return finish(Failure::None, "");
}

std::string PrefsStore::MoveAside(std::string* error) const {
    const std::string base = path_ + ".broken-" + UtcTime::Compact(UtcTime::Now());
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);

    if (::rename(path_.c_str(), target.c_str()) != 0) {
        *error = ErrnoText(errno);
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path_ + suffix;
        if (!Exists(from)) continue;
        // A stale log left beside the fresh store would be replayed into it.
        if (::rename(from.c_str(), (target + suffix).c_str()) != 0) ::unlink(from.c_str());
    }
    return target;
}

int PrefsStore::ReadInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PrefsStore::WriteInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !unsaved_.contains(key)) return;
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), value).first;
    } else {
        it->second = value;
    }
    if (!write_) return;  // running from memory; said so once at Open
    Save(it->first, value);
}

void PrefsStore::Save(const std::string& key, int value) {
    sqlite3_bind_text(write_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(write_, 2, value);
    const int rc = sqlite3_step(write_);
    sqlite3_reset(write_);
    sqlite3_clear_bindings(write_);
    if (rc == SQLITE_DONE) {
        if (!unsaved_.empty()) {
            if (auto u = unsaved_.find(key); u != unsaved_.end()) unsaved_.erase(u);
        }
        return;
    }
    unsaved_.insert(key);
    ReportWriteFailure(key, SqliteError(db_, rc));
}

void PrefsStore::ReportWriteFailure(std::string_view key, const std::string& why) {
    ++writeFailures_;
    if (writeFailures_ <= kWriteFailuresLogged) {
        Log::Write("PrefsStore: cannot save '" + std::string(key) + "' to '" + path_ + "': " + why +
                   "; the value is kept in memory for this run");
    }
    if (writeFailures_ == kWriteFailuresLogged) {
        Log::Write("PrefsStore: further write failures of '" + path_ + "' are not logged");
    }
}

std::string PrefsStore::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG variables and are ignored.
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "mechshift").string();
    const char* home = std::getenv("HOME");
    std::string homeDir = home ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) homeDir = ".";
    return (std::filesystem::path(homeDir) / ".local" / "share" / "mechshift").string();
}

}  // namespace ms
