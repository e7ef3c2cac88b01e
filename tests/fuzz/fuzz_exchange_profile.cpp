// A downloaded profile is checked whole before anything of it is used: any
// reply is taken over completely or refused with a message, and a profile
// taken over uploads and downloads again to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/ProfileExchange.h"
#include "util/Text.h"

using namespace rivo::remote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    rivo::analysis::TProtocol base;
    base.RepeatDelay = 11;
    base.RepeatInterval = 22;
    base.Code = {1, 2, 3, 4, 5, 6};
    base.Template = 7;
    ProfileParse r = parseProfileReply(body, base);
    if (r.profile.has_value() == !r.error.empty()) std::abort();
    if (!r.profile) return 0;
    const auto& p = r.profile->protocol;
    if (p.RepeatDelay != 11 || p.RepeatInterval != 22 || p.Code != base.Code || p.Template != 7) std::abort();
    // The same profile as the server would send it back after an upload on
    // firmware 2.0 (which keeps the pause).
    std::string query = uploadQuery({"x", "", ""}, "n", p, 32);
    auto pairs = rivo::util::Explode(query.substr(query.find('?') + 1), "&");
    auto value = [&](const std::string& key) {
        for (const auto& kv : pairs)
            if (kv.rfind(key + "=", 0) == 0) return kv.substr(key.size() + 1);
        std::abort();
    };
    std::string again = escapeExchangeText(r.profile->name);
    for (const char* k : {"coding", "modulation", "bits", "header_pulse", "header_space", "separator", "togglebit",
                          "predatabits", "codecount", "eps", "zero_pulse", "zero_space", "one_pulse", "one_space",
                          "two_pulse", "two_space", "three_pulse", "three_space", "four_pulse", "four_space",
                          "five_pulse", "five_space", "six_pulse", "six_space", "seven_pulse", "seven_space", "mask",
                          "nrc17", "mode", "pause", "system"})
        again += "&&" + value(k);
    ProfileParse back = parseProfileReply(again, base);
    if (!back.profile || !(back.profile->protocol == p) || back.profile->name != r.profile->name) std::abort();
    return 0;
}
