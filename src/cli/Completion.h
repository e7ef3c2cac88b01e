#pragma once
// Shell completion answered from the command model itself: the shell hands
// over the words typed so far, the program names what may come next. A new
// subcommand or option is therefore completed without a second edit.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace rivo::cli {

// What the shell should offer for the last of `words` (the word being typed,
// possibly empty): one candidate per line, or kCompleteFiles when a file
// name belongs there.
inline constexpr const char* kCompleteFiles = "__files__";
std::vector<std::string> completionsFor(CLI::App& app, const std::vector<std::string>& words);

// The hidden first argument through which the completion script asks.
inline constexpr const char* kCompleteCommand = "__complete";

}  // namespace rivo::cli
