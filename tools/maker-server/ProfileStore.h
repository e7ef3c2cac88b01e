#pragma once
// Uploaded profiles in an SQLite database. Texts are kept as they arrive
// (in the program's own escaped form); every value reaches SQL only as a
// bound parameter.
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace rivo::maker {

struct StoredProfile {
    long long id = 0;
    std::string rcName, rcDevice, rcCode, name;
    // Fields 1 to 31 of the profile reply, joined by "&&".
    std::string protocol;
};

enum class AddResult { Added, Same, Failed };

class ProfileStore {
public:
    ~ProfileStore();
    // Opens or creates the database file; false with a message on failure.
    bool open(const std::string& path, std::string& error);

    AddResult add(const StoredProfile& p);
    // Every profile whose description, device, code number or name contains
    // the text (all when it is empty), oldest first.
    std::vector<StoredProfile> search(const std::string& text);
    std::optional<StoredProfile> byId(long long id);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace rivo::maker
