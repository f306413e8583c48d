#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ms {

// Saved progress: named 32-bit integers in <dataDir>/progress.db. Every value is also held in memory,
// so reads never touch the disk; a write is on disk (WAL, synchronous=FULL) when WriteInt returns.
// Nothing here is fatal: a broken file is kept aside and replaced, and a store that cannot be written
// (another running game holds the folder, the disk is full, the file may not be opened) keeps what
// it could read and holds changes in memory for the rest of the run.
class PrefsStore {
public:
    static constexpr const char* kFileName = "progress.db";
    // Held (flock) from Open to Close so that one running game owns the folder's store.
    static constexpr const char* kLockFileName = "progress.lock";

    PrefsStore() = default;
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Makes `dataDir` (mode 0700), takes its lock and opens or creates the store in it. A file that is
    // not a sound database is renamed to progress.db.broken-<UTC time> (with its -wal/-shm files) and
    // a fresh one is made; one whose table has the wrong shape is kept aside the same way and its
    // values copied into the fresh one. Returns true when values are saved to disk, false when they
    // live in memory for this run.
    bool Open(const std::string& dataDir);
    void Close();

    int ReadInt(std::string_view key, int fallback = 0) const;
    void WriteInt(std::string_view key, int value);
    // Every stored key and value (a replay starts from them).
    const std::map<std::string, int, std::less<>>& Values() const { return values_; }

    bool Persistent() const { return db_ != nullptr; }
    // The store file, or empty before Open.
    const std::string& Path() const { return path_; }

    // $XDG_DATA_HOME/mechshift, else $HOME/.local/share/mechshift.
    static std::string DefaultDataDir();

private:
    enum class Failure { None, BrokenFile, Environment };

    // False with `error` set when the folder's lock file cannot be had.
    bool TakeLock(const std::string& dataDir, std::string* error);
    // Opens path_ and loads every value; on failure leaves no connection open. A sound file that
    // cannot be written leaves its values loaded.
    Failure OpenFile(std::string* error);
    // Checks the file (if any) without changing it and loads what it can of its values.
    Failure Inspect(std::string* error);
    // Reads an existing file through SQLite; `fileOnly` ignores its log and needs no writable index.
    Failure Examine(bool fileOnly, std::string* error);
    // Writes one value through the open connection; a failure is logged and remembered.
    void Save(const std::string& key, int value);
    // Renames the store and its companions aside; returns the new name, or empty with `error` set.
    std::string MoveAside(std::string* error) const;
    void CloseConnection();
    void ReportWriteFailure(std::string_view key, const std::string& why);

    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    // The file is sound but its table cannot take updates.
    bool needsRepair_ = false;
    // The file was read as it stands, without the changes still in its log.
    bool readWithoutLog_ = false;
    sqlite3_stmt* write_ = nullptr;
    std::string path_;
    std::map<std::string, int, std::less<>> values_;
    // Keys whose latest value is only in memory because its write failed.
    std::set<std::string, std::less<>> unsaved_;
    std::size_t writeFailures_ = 0;
};

}  // namespace ms
