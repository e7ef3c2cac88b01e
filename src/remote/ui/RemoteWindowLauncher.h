#pragma once
// What "Fernbedienung" in the main window opens: the protocol definitions
// are read first (asking for the file when it is not beside the program),
// then the remote window runs modally. The definitions and the profile's
// protocol live here between two openings.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "analysis/AnalysisState.h"
#include "util/Fetch.h"

namespace rivo::ui {

class TForm1;

class RemoteWindowLauncher {
public:
    explicit RemoteWindowLauncher(TForm1& main) : main_(main) {}
    // Where the definitions file is when it is not beside the program; by
    // default an open dialog. Empty = cancelled.
    void setDefinitionsChooser(std::function<QString()> choose) { chooseDefinitions_ = std::move(choose); }
    // Where the definitions file is looked for first; by default beside the
    // program and in the data folders.
    void setDefinitionsFinder(std::function<std::optional<std::string>()> find) { findDefinitions_ = std::move(find); }
    // Reads the definitions if that has not happened yet; false when the
    // window must not open.
    bool readDefinitions();
    // The maker's server for the profile exchange.
    void setServerAccess(util::ServerAccess server) { server_ = std::move(server); }
    void open();

private:
    TForm1& main_;
    analysis::AnalysisState state_;
    bool definitionsRead_ = false;
    std::function<QString()> chooseDefinitions_;
    std::function<std::optional<std::string>()> findDefinitions_;
    std::optional<util::ServerAccess> server_;
};

}  // namespace rivo::ui
