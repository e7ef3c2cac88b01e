#pragma once
// Every command of the program with its arguments and options, all levels
// deep: the text of --help-all, from which the manual page is made.
#include <CLI/CLI.hpp>
#include <string>

namespace rivo::cli {

std::string helpAll(const CLI::App& root);

}  // namespace rivo::cli
