// Action documents are edited by hand and kept anywhere; reading one must
// answer every text with a table or the field that is wrong, and a table it
// accepts must write back to a document that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "actions/ActionDocument.h"

using namespace rivo::actions;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = parseActionDocument(text);
    if (auto* bad = std::get_if<DocumentError>(&parsed)) {
        if (bad->message.empty()) std::abort();
        return 0;
    }
    const ActionTable& t = std::get<ActionTable>(parsed);
    for (const auto& e : t.OnOffActions) {
        if (e.Code == kEmptyCode || e.Art < 1 || e.Art > 3) std::abort();
        encodeEntry(e);
    }
    for (const auto& a : t.OutputActions) {
        if (a.Code == kEmptyCode || a.Channel < 0 || a.Channel > 7) std::abort();
        encodeEntry(a);
    }
    countUsedActionMemory(t);
    auto again = parseActionDocument(actionDocumentText(t));
    if (!std::holds_alternative<ActionTable>(again) || std::get<ActionTable>(again) != t) std::abort();
    return 0;
}
