// The profile list comes from the maker's server: every reply must end in
// rows or a message, and what is shown must escape back to what came.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/ProfileExchange.h"

using namespace rivo::remote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    ListReply r = parseListReply(body);
    if (r.notFound && (!r.rows.empty() || !r.error.empty())) std::abort();
    if (!r.error.empty() && !r.rows.empty()) std::abort();
    for (const auto& row : r.rows)
        if (row.columns.size() != 3) std::abort();
    // The program's escaping is reversible for any text.
    if (unescapeExchangeText(escapeExchangeText(body)) != body) std::abort();
    // Encoding leaves nothing a URL may not carry in its query.
    std::string url = percentEncodeQuery("/x?" + body);
    for (std::size_t i = 3; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 33 || c > 126 || c == ' ' || c == '#' || c == '<' || c == '>' || c == '[' || c == ']') std::abort();
    }
    return 0;
}
