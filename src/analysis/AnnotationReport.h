#pragma once
// The annotated analysis as text (a table of the lengths and the failure)
// and as JSON, for the command line and for files.
#include <nlohmann/json.hpp>
#include <string>

#include "analysis/SignalAnnotation.h"

namespace rivo::analysis {

// One line per length, then the data bits and the failure, each line
// indented by `indent`.
std::string explanationText(const AnnotatedAnalysis& a, const std::string& indent = "  ");

nlohmann::ordered_json annotationJson(const AnnotatedAnalysis& a);

}  // namespace rivo::analysis
