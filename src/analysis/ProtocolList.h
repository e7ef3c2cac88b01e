#pragma once
// List operations on the decoded frames of a session (Protocols).
#include "analysis/AnalysisState.h"

namespace rivo::analysis {

// Resets one record to its defaults; System keeps its value; the repeat
// defaults apply only with firmware above 32.
void ProtocolsClearItem(const AnalysisState& s, TProtocol& p);
// Appends one cleared record; returns its index.
int ProtocolsAddItem(AnalysisState& s);
// Removes the entry at index (no-op for an index outside the list).
void ProtocolsDelItem(AnalysisState& s, int index);
// Protocols := count cleared records (0 empties the list).
void initTProtocol(AnalysisState& s, int count);

}  // namespace rivo::analysis
