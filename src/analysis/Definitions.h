#pragma once
// Reader of the protocol definitions file (protocols.def) into Codings.
#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/AnalysisState.h"

namespace rivo::analysis {

constexpr const char* kDefinitionsFileName = "protocols.def";
// Asked by the front end when the file is not beside the program (Yes/No);
// on Yes it shows an open dialog with kDefinitionsFilter.
constexpr const char* kDefinitionsMissingQuestion =
    "Die Datei mit den Protokoll-Definitionen konnte nicht gefunden werden!\r\n"
    "Ohne diese Datei ist das Anlernen einer Fernbedienung nicht möglich!\r\n\r\n"
    "Wollen Sie den Speicherort der Datei manuell angeben?";
constexpr const char* kDefinitionsFilter = "Protokoll Definitions-Dateien|*.def|Alle Dateien|*.*";
constexpr const char* kDefinitionsDefaultExt = "*.def";

enum class DefinitionsStatus {
    Ok,         // at least two complete definitions
    TooFew,     // read, but fewer than two complete definitions
    Missing,    // the file does not exist: the front end asks kDefinitionsMissingQuestion
    Unreadable, // exists but cannot be opened
    BadNumber,  // a malformed number stopped the reading; what came before is kept
};

struct DefinitionsResult {
    DefinitionsStatus status = DefinitionsStatus::Ok;
    int complete = 0;     // definitions closed by "[Protocol End]"
    int line = 0;         // 1-based line of a malformed number
    std::string message;  // German text to show when status is not Ok/TooFew
    bool ok() const { return status == DefinitionsStatus::Ok; }
};

// Reads the file into s.Codings (overwriting from index 0).
DefinitionsResult readProtocolDefinitions(AnalysisState& s, const std::filesystem::path& file);
// The same over text already in memory.
DefinitionsResult readProtocolDefinitionsText(AnalysisState& s, std::string_view text);

// Index in Codings of the last entry numbered nummer; 0 when none.
int getCodingIndex(const AnalysisState& s, int nummer);

}  // namespace rivo::analysis
