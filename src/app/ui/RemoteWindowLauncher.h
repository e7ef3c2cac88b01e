#pragma once
// What "Fernbedienung" in the main window opens: the protocol definitions
// are read first, at every opening (asking for the file when it is not
// beside the program), then the remote window runs modally. The window is made once and lives
// for the whole run, like every window of the program, so that what it
// knows (whether the profile was saved to a file, the name typed, the RAW
// check box) is still there at the next opening.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisState.h"
#include "util/Fetch.h"

namespace rivo::ui {

class TForm1;
class TF_Remote;

class RemoteWindowLauncher {
public:
    explicit RemoteWindowLauncher(TForm1& main);
    ~RemoteWindowLauncher();
    // Where the definitions file is when it is not beside the program; by
    // default an open dialog. Empty = cancelled.
    void setDefinitionsChooser(std::function<QString()> choose) { chooseDefinitions_ = std::move(choose); }
    // Where the definitions file is looked for first; by default beside the
    // program and in the data folders.
    void setDefinitionsFinder(std::function<std::optional<std::string>()> find) { findDefinitions_ = std::move(find); }
    // Reads the definitions afresh (each opening does); false when the
    // window must not open.
    bool readDefinitions();
    // The definitions read (empty before readDefinitions succeeded).
    const std::vector<analysis::TCoding>& codings() const { return state_.Codings; }
    // The maker's server for the profile exchange.
    void setServerAccess(util::ServerAccess server) { server_ = std::move(server); }
    void open();
    // The window once it has been opened; nullptr before.
    TF_Remote* window() const { return window_.get(); }
    // Called with the window after it was made, before its first showing
    // (tests put their file choosers in here).
    void setWindowMade(std::function<void(TF_Remote&)> made) { windowMade_ = std::move(made); }

private:
    TForm1& main_;
    analysis::AnalysisState state_;
    // The file the user chose when none lay beside the program.
    std::string chosenDefinitions_;
    std::function<QString()> chooseDefinitions_;
    std::function<std::optional<std::string>()> findDefinitions_;
    std::optional<util::ServerAccess> server_;
    std::function<void(TF_Remote&)> windowMade_;
    std::unique_ptr<TF_Remote> window_;
};

}  // namespace rivo::ui
