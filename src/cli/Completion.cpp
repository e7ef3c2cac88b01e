#include "cli/Completion.h"

#include <algorithm>

namespace rivo::cli {
namespace {

// Options are looked up along the chain of parents, as the parser does for
// a subcommand that falls through.
const CLI::Option* findOption(CLI::App* app, const std::string& word) {
    for (CLI::App* a = app; a; a = a->get_parent()) {
        for (const CLI::Option* opt : a->get_options()) {
            if (!opt->nonpositional()) continue;
            if (opt->check_name(word)) return opt;
        }
    }
    return nullptr;
}

CLI::App* findSubcommand(CLI::App* app, const std::string& word) {
    auto subs = app->get_subcommands([&](CLI::App* s) { return s->check_name(word); });
    return subs.empty() ? nullptr : subs.front();
}

bool takesValue(const CLI::Option* opt) { return opt->get_type_size_max() > 0; }

// A file name goes where the option or argument says it takes one: by its
// type name ("FILE") or, for arguments, by its name.
bool takesFile(const CLI::Option* opt) {
    return opt->get_type_name() == "FILE" || opt->get_name(true) == "FILE";
}

std::vector<std::string> optionNames(CLI::App* app) {
    std::vector<std::string> names;
    for (CLI::App* a = app; a; a = a->get_parent()) {
        for (const CLI::Option* opt : a->get_options()) {
            if (opt->get_group().empty()) continue;  // hidden
            for (const auto& l : opt->get_lnames()) {
                // A subcommand's own option hides its parent's of the same name.
                if (std::find(names.begin(), names.end(), "--" + l) == names.end()) names.push_back("--" + l);
            }
        }
    }
    return names;
}

std::vector<std::string> subcommandNames(CLI::App* app) {
    std::vector<std::string> names;
    for (CLI::App* s : app->get_subcommands([](CLI::App*) { return true; })) {
        if (!s->get_name().empty() && s->get_group() != "") names.push_back(s->get_name());
    }
    return names;
}

// The first positional argument not yet given a value, counting the
// positional words after the current subcommand.
const CLI::Option* pendingPositional(CLI::App* app, int givenPositionals) {
    for (const CLI::Option* opt : app->get_options()) {
        if (!opt->get_positional() || opt->nonpositional()) continue;
        if (givenPositionals-- == 0) return opt;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> completionsFor(CLI::App& root, const std::vector<std::string>& words) {
    CLI::App* app = &root;
    int positionals = 0;
    const CLI::Option* awaitingValue = nullptr;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& w = words[i];
        if (awaitingValue) {
            awaitingValue = nullptr;
        } else if (w.rfind("-", 0) == 0) {
            const CLI::Option* opt = findOption(app, w.substr(0, w.find('=')));
            if (opt && takesValue(opt) && w.find('=') == std::string::npos) awaitingValue = opt;
        } else if (CLI::App* sub = findSubcommand(app, w)) {
            app = sub;
            positionals = 0;
        } else {
            ++positionals;
        }
    }
    if (awaitingValue) {
        if (takesFile(awaitingValue)) return {kCompleteFiles};
        return {};
    }
    const std::string current = words.empty() ? std::string() : words.back();
    if (current.rfind("-", 0) == 0) return optionNames(app);
    auto subs = subcommandNames(app);
    if (!subs.empty()) return subs;
    const CLI::Option* positional = pendingPositional(app, positionals);
    if (positional && takesFile(positional)) return {kCompleteFiles};
    return {};
}

}  // namespace rivo::cli
