#pragma once
// The terminal front end is a set of sub-commands; each source file of
// src/cli/ registers its own with a static CommandRegistration, so adding a
// command never touches main.cpp.
#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace rivo::cli {

struct GlobalOptions {
    std::string port;   // --port PATH: skip the search
    bool json = false;  // --json: machine-readable output
    bool yes = false;   // --yes: take every question's default answer
    bool init = false;  // --init: initialise a blank or unidentified device without asking
    std::string server; // --server URL: the maker's server instead of the settings' one
};

// Set by a sub-command's callback; main returns it.
struct ExitCode {
    int value = 0;
};

using Registrar = std::function<void(CLI::App& app, GlobalOptions& options, ExitCode& exit)>;

struct CommandRegistration {
    CommandRegistration(int order, Registrar registrar);
};

}  // namespace rivo::cli
