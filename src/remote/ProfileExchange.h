#pragma once
// Sharing profiles through the maker's server: the program's own escaping of
// free texts, the upload request, and the two replies of the download side
// (the profile list and one profile). Replies are checked whole before any
// of them is used.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Protocol.h"
#include "util/Fetch.h"
#include "util/Prompter.h"

namespace rivo::remote {

inline constexpr const char* kUploadPath = "/Rivomatic-USB/upload_remote.php";
inline constexpr const char* kDownloadPath = "/Rivomatic-USB/download_remote.php";

// "%" becomes "%37", then "&" becomes "%38"; unescaping reverses it in the
// opposite order.
std::string escapeExchangeText(const std::string& text);
std::string unescapeExchangeText(const std::string& text);

// Percent-encodes the query part of a path or URL (everything after the
// first "?") as UTF-8 bytes: blanks, * # % < > [ ] + and every byte outside
// 33..126 become %XX.
std::string percentEncodeQuery(const std::string& url);

struct UploadDescription {
    std::string rcName;    // Ed_RC_Name
    std::string rcDevice;  // Ed_RC_Device
    std::string rcCode;    // Ed_RC_Code
};

// The upload request before encoding: path, "?", the keys in their order.
std::string uploadQuery(const UploadDescription& d, const std::string& profileName, const analysis::TProtocol& p,
                        std::uint8_t firmwareVersion);
// The request as sent.
std::string uploadUrl(const UploadDescription& d, const std::string& profileName, const analysis::TProtocol& p,
                      std::uint8_t firmwareVersion);
// The list request; the search text is escaped and encoded like upload
// values.
std::string listUrl(const std::string& search);
std::string profileUrl(long long id);

enum class UploadAnswer { Ok, Same, Error, Unexpected };
UploadAnswer uploadAnswerOf(const std::string& body);

struct ListRow {
    long long id = 0;
    std::vector<std::string> columns;  // description, device, code number (unescaped)
};

struct ListReply {
    bool notFound = false;  // "NOT FOUND": no profile matches
    std::vector<ListRow> rows;
    std::string error;      // set when the reply cannot be used
};
ListReply parseListReply(const std::string& body);

struct ProfileReply {
    std::string name;  // unescaped
    analysis::TProtocol protocol;
};
// A profile reply taken over onto `base` (RepeatDelay, RepeatInterval, Code
// and Template keep their values). Refused whole, with the reason, when it
// has fewer than 32 fields, a number is not a decimal from 0 to 255, or a
// mask is not 12 hexadecimal digits; fields after the 32nd are ignored.
inline constexpr std::size_t kProfileFields = 32;
struct ProfileParse {
    std::optional<ProfileReply> profile;
    std::string error;
};
ProfileParse parseProfileReply(const std::string& body, const analysis::TProtocol& base);

// ---- The dialogs' operations, shared by the windows and the terminal ----

// "Hochladen": checks the description, the connection and the server, sends
// the profile and reports the answer. True when the dialog may close (the
// server stored it or had it already).
bool uploadProfile(const util::ServerAccess& server, util::Prompter& prompter, const UploadDescription& d,
                   const std::string& profileName, const analysis::TProtocol& p, std::uint8_t firmwareVersion);

// The list for a search text (empty: all). A transport failure or an
// unusable reply is shown and gives nothing.
std::optional<ListReply> fetchProfileList(const util::ServerAccess& server, util::Prompter& prompter,
                                          const std::string& search);

// One profile by id, checked whole; a failure is shown and gives nothing.
std::optional<ProfileReply> fetchProfile(const util::ServerAccess& server, util::Prompter& prompter, long long id,
                                         const analysis::TProtocol& base);

}  // namespace rivo::remote
