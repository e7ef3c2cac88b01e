/*
 * Stores uploaded profiles in an SQLite table and finds them by text or by id. Every query goes
 * through the local Statement wrapper, which prepares, binds, steps and finalizes one statement,
 * and rowOf turns a result row into a StoredProfile. open must succeed before add, search or byId,
 * since they all use the connection it sets up.
 */
#include "ProfileStore.h"

#include <sqlite3.h>

namespace rivo::maker {

namespace {

class Statement {
public:
    // If prepare fails, st_ stays null, which operator bool reports; finalizing a null statement
    // does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    explicit operator bool() const { return st_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the text, so s may go away before step; the explicit
    // length keeps any zero bytes.
    void bind(int i, const std::string& s) { sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void bind(int i, long long v) { sqlite3_bind_int64(st_, i, v); }
    int step() { return sqlite3_step(st_); }
    std::string text(int col) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        // The length is taken from sqlite3_column_bytes after the text call, so the string is not
        // cut at a zero byte; a NULL column gives an empty string.
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }
    long long integer(int col) { return sqlite3_column_int64(st_, col); }

private:
    sqlite3_stmt* st_ = nullptr;
};

// The column order must match both SELECTs: id, rc_name, rc_device, rc_code, name, protocol.
StoredProfile rowOf(Statement& s) {
    StoredProfile p;
    p.id = s.integer(0);
    p.rcName = s.text(1);
    p.rcDevice = s.text(2);
    p.rcCode = s.text(3);
    p.name = s.text(4);
    p.protocol = s.text(5);
    return p;
}

// LIKE pattern matching the text literally anywhere.
std::string containsPattern(const std::string& text) {
    // Puts a backslash before each wildcard and before the backslash itself, to match ESCAPE '\\'
    // in search. "5%_a" becomes "%5\%\_a%", and an empty text becomes "%%", which matches every
    // row.
    std::string p = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p + "%";
}

}  // namespace

ProfileStore::~ProfileStore() {
    // sqlite3_open_v2 can leave a handle behind even when it fails, so the handle is closed in
    // both cases.
    if (db_) sqlite3_close(db_);
}

bool ProfileStore::open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // If there is a handle, it carries the reason; without one the message ends after the
        // colon.
        error = "Datenbank " + path + " nicht zu öffnen: " + (db_ ? sqlite3_errmsg(db_) : "");
        return false;
    }
    const char* schema =
        "CREATE TABLE IF NOT EXISTS profiles ("
        " id INTEGER PRIMARY KEY,"
        " rc_name TEXT NOT NULL, rc_device TEXT NOT NULL, rc_code TEXT NOT NULL,"
        " name TEXT NOT NULL, protocol TEXT NOT NULL,"
        " UNIQUE (rc_name, rc_device, rc_code, name, protocol))";
    char* msg = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = std::string("Datenbank: ") + (msg ? msg : "");
        sqlite3_free(msg);
        return false;
    }
    // Waits up to 2000 ms for a locked database before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

AddResult ProfileStore::add(const StoredProfile& p) {
    Statement s(db_,
                "INSERT OR IGNORE INTO profiles (rc_name, rc_device, rc_code, name, protocol)"
                " VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!s) return AddResult::Failed;
    s.bind(1, p.rcName);
    s.bind(2, p.rcDevice);
    s.bind(3, p.rcCode);
    s.bind(4, p.name);
    s.bind(5, p.protocol);
    if (s.step() != SQLITE_DONE) return AddResult::Failed;
    // INSERT OR IGNORE succeeds without inserting when the row is a duplicate, so zero changed
    // rows means the identical profile already exists.
    return sqlite3_changes(db_) == 0 ? AddResult::Same : AddResult::Added;
}

std::vector<StoredProfile> ProfileStore::search(const std::string& text) {
    std::vector<StoredProfile> out;
    Statement s(db_,
                "SELECT id, rc_name, rc_device, rc_code, name, protocol FROM profiles"
                " WHERE rc_name LIKE ?1 ESCAPE '\\' OR rc_device LIKE ?1 ESCAPE '\\'"
                " OR rc_code LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' ORDER BY id");
    if (!s) return out;
    s.bind(1, containsPattern(text));
    while (s.step() == SQLITE_ROW) out.push_back(rowOf(s));
    return out;
}

std::optional<StoredProfile> ProfileStore::byId(long long id) {
    Statement s(db_, "SELECT id, rc_name, rc_device, rc_code, name, protocol FROM profiles WHERE id = ?1");
    if (!s) return std::nullopt;
    s.bind(1, id);
    // No row and a step error both give nullopt.
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return rowOf(s);
}

}  // namespace rivo::maker
