/*
 * Turns a protocol record into ordered JSON with keys in the fixed order set in protocolJson.
 * Header and the eight symbols become Pulse/Space objects through bitJson, the symbols named Zero
 * to Seven after symbol(k); Code, Mask and System go out as code text, the rest as plain values.
 */
#include "cli/ProtocolJson.h"

#include "util/Text.h"

namespace rivo::cli {

namespace {
nlohmann::ordered_json bitJson(const analysis::TBit& b) {
    return nlohmann::ordered_json{{"Pulse", b.Pulse}, {"Space", b.Space}};
}
}  // namespace

nlohmann::ordered_json protocolJson(const analysis::TProtocol& p) {
    static const char* symbolNames[8] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven"};
    nlohmann::ordered_json j;
    j["Modulation"] = p.Modulation;
    j["Bits"] = p.Bits;
    j["Header"] = bitJson(p.Header);
    j["Coding"] = p.Coding;
    j["Separator"] = p.Separator;
    j["ToggleBit"] = p.ToggleBit;
    j["preDataBits"] = p.preDataBits;
    j["CodeCount"] = p.CodeCount;
    j["EPS"] = p.EPS;
    for (int k = 0; k < 8; ++k) j[symbolNames[k]] = bitJson(p.symbol(k));
    j["Code"] = util::codeText(p.Code);
    j["Mask"] = util::codeText(p.Mask);
    j["System"] = util::codeText(p.System);
    j["Template"] = p.Template;
    j["NRC17"] = p.NRC17;
    j["Mode"] = p.Mode;
    j["Pause"] = p.Pause;
    j["RepeatDelay"] = p.RepeatDelay;
    j["RepeatInterval"] = p.RepeatInterval;
    return j;
}

}  // namespace rivo::cli
