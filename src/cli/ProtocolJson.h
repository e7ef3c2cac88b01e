#pragma once
// A protocol record as JSON for the terminal's --json output: the record's
// own field names, codes as 12-digit code text (byte 0 first).
#include <nlohmann/json.hpp>

#include "analysis/Protocol.h"

namespace rivo::cli {

nlohmann::ordered_json protocolJson(const analysis::TProtocol& p);

}  // namespace rivo::cli
