/*
 * Builds the full help text: the root command's own help, then a heading, then one block per
 * visible subcommand at every depth. Blocks come depth first, so each command is directly followed
 * by its own subcommands. Options and subcommands with an empty group are hidden in CLI11 and are
 * left out here as well. Each block shows the full command path, the description, and one padded
 * line per option with its label and description.
 */
#include "cli/HelpAll.h"

#include <sstream>

namespace rivo::cli {
namespace {

std::string commandPath(const CLI::App& app) {
    const CLI::App* parent = app.get_parent();
    // Recurses up the parent chain so the root name comes first, e.g. "prog lirc new".
    return parent ? commandPath(*parent) + " " + app.get_name() : app.get_name();
}

std::string optionLabel(const CLI::Option& opt) {
    // A purely positional argument shows its plain name; anything usable as a flag shows its flag
    // names instead.
    std::string label = opt.get_positional() && !opt.nonpositional() ? opt.get_name(true) : opt.get_name(false, true);
    // Only flag-style options that take a value get the value's type name appended.
    if (opt.get_type_size_max() > 0 && opt.nonpositional()) label += " " + opt.get_type_name();
    return label;
}

// One block per command: a heading line of its own (the manual page makes
// it a subsection), its description, then one line per argument and option.
void describe(const CLI::App& app, std::ostringstream& out) {
    auto options = app.get_options([](const CLI::Option* o) { return !o->get_group().empty(); });
    out << commandPath(app) << ":\n  " << app.get_description() << "\n\n";
    for (const CLI::Option* opt : options) {
        // The help flag exists on every command and would repeat in each block, so it is skipped.
        if (opt->get_lnames() == std::vector<std::string>{"help"}) continue;
        std::string label = optionLabel(*opt);
        // Pads the label to column 28, e.g. a 10-character label gets 18 spaces; labels of 28
        // characters or more get a single space.
        out << "  " << label << std::string(label.size() < 28 ? 28 - label.size() : 1, ' ')
            << opt->get_description() << (opt->get_required() ? " (erforderlich)" : "") << "\n";
    }
    out << "\n";
    // Recurses into each visible subcommand, so the blocks of a command's subcommands follow its
    // own block directly.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); }))
        describe(*sub, out);
}

}  // namespace

std::string helpAll(const CLI::App& root) {
    std::ostringstream out;
    out << root.help();
    out << "\nBefehle:\n\n";
    for (const CLI::App* sub : root.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); }))
        describe(*sub, out);
    return out.str();
}

}  // namespace rivo::cli
