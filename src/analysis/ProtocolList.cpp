#include "analysis/ProtocolList.h"

namespace rivo::analysis {

void ProtocolsClearItem(const AnalysisState& s, TProtocol& p) {
    p.Modulation = 0;
    p.Bits = 0;
    p.Header = {};
    p.Coding = 0;
    p.Separator = 0;
    p.ToggleBit = 0;
    p.preDataBits = 0;
    p.CodeCount = 0;
    p.EPS = 0;
    for (int i = 0; i < 8; ++i) p.symbol(i) = {};
    p.Code = {};
    p.Mask = {};
    p.NRC17 = 0;
    p.Mode = 0;
    p.Pause = 36;
    p.Template = 0;
    // Older firmware has no key repeat; its records keep whatever they hold.
    if (s.FirmwareVersion > 32) {
        p.RepeatDelay = 54;
        p.RepeatInterval = 16;
    }
}

int ProtocolsAddItem(AnalysisState& s) {
    TProtocol fresh;
    fresh.Pause = 0;  // a new record starts all zero before it is cleared
    ProtocolsClearItem(s, fresh);
    s.Protocols.push_back(fresh);
    return static_cast<int>(s.Protocols.size()) - 1;
}

void ProtocolsDelItem(AnalysisState& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.Protocols.size())) return;
    s.Protocols.erase(s.Protocols.begin() + index);
}

void initTProtocol(AnalysisState& s, int count) {
    s.Protocols.clear();
    for (int i = 0; i < count; ++i) ProtocolsAddItem(s);
}

}  // namespace rivo::analysis
