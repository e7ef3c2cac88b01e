/*
 * Builds scripted key presses. parseScript turns text such as "6d,6s,25d" into parts, and
 * scriptKeyPresses walks the parts with one running key counter and one toggle, mapping each key
 * number to a command through keyCommand.
 */
#include "KeyPressScript.h"

#include <charconv>

namespace rivo::sim {

std::vector<ScriptPart> teachInScript() { return {{6, false}, {6, true}, {25, false}}; }

Expected<std::vector<ScriptPart>> parseScript(std::string_view text) {
    std::vector<ScriptPart> parts;
    while (!text.empty()) {
        auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        int count = 0;
        // from_chars reads the leading digits and leaves end at the first other character, which
        // must be exactly d or s. "6d" gives 6 and d, while " 6d", "6", "6dd", an empty item
        // between commas and a count outside 1..1000 are rejected.
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), count);
        std::string_view kind(end, item.data() + item.size());
        if (ec != std::errc{} || count <= 0 || count > 1000 || (kind != "d" && kind != "s"))
            return Unexpected("bad script part: '" + std::string(item) + "' (expected e.g. 6d or 6s)");
        parts.push_back({count, kind == "s"});
    }
    // A trailing comma ends the loop without error, but an empty text yields no parts and is
    // refused.
    if (parts.empty()) return Unexpected("empty script");
    return parts;
}

std::uint32_t keyCommand(int n, int commandBits) {
    // An odd stride visits every value modulo 2^bits once; 37 spreads the
    // keys over many bits, as real key codes do.
    std::uint32_t mask = commandBits >= 32 ? ~0u : (1u << commandBits) - 1u;
    // Example with 8 bits: n = 0, 1 and 7 give 5, 42 and 264 & 255 = 8.
    return (5u + 37u * static_cast<std::uint32_t>(n)) & mask;
}

Expected<std::vector<KeyPress>> scriptKeyPresses(std::string_view protocol,
                                                                   std::uint32_t address,
                                                                   const std::vector<ScriptPart>& parts) {
    const ProtocolInfo* info = findSynthProtocol(protocol);
    if (!info) return Unexpected("unknown protocol: " + std::string(protocol));
    std::vector<KeyPress> presses;
    int nextKey = 0;
    bool toggle = false;
    for (const auto& part : parts) {
        // Taken before the counter moves, so a same-key part uses a fresh key and later different
        // keys start after it. The teach-in script yields keys 0 to 5, key 6 six times, then keys
        // 7 to 31.
        std::uint32_t sameCommand = keyCommand(nextKey, info->commandBits);
        if (part.sameKey) ++nextKey;
        for (int i = 0; i < part.presses; ++i) {
            KeyPress p;
            p.protocol = std::string(protocol);
            p.address = address;
            p.command = part.sameKey ? sameCommand : keyCommand(nextKey++, info->commandBits);
            // toggle alternates over all presses of all parts, starting clear, but reaches a press
            // only for a protocol that toggles.
            p.toggle = info->toggles && toggle;
            toggle = !toggle;
            presses.push_back(std::move(p));
        }
    }
    return presses;
}

}  // namespace rivo::sim
