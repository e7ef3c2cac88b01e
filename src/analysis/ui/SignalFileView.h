#pragma once
// The signal view over a file of captures (one per line, as the command
// line's analyze reads them): the captures run through one protocol
// detection, as in teach-in, and each is shown as the analysis saw it.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Protocol.h"
#include "analysis/ui/TF_SignalView.h"

class QAction;
class QMenu;
class QWidget;

namespace rivo::ui {

struct SignalFile {
    std::vector<SignalCapture> captures;
    std::string error;  // the file could not be read, or held no capture
};

SignalFile annotateSignalFile(const std::string& path, const std::vector<analysis::TCoding>& codings);

// Asks for the file (open dialog unless `choose` is given; empty = cancelled)
// and shows its captures modally; a file that cannot be read is reported.
void openSignalFile(QWidget* parent, const std::vector<analysis::TCoding>& codings,
                    const std::function<QString()>& choose = {});

// "Signale aus Datei anzeigen..." at the end of a menu. `codings` gives the
// definitions when the entry is chosen (nullptr: none to be had, nothing
// opens); `choose` the file as for openSignalFile.
QAction* addSignalFileEntry(QMenu* menu, QWidget* parent,
                            std::function<const std::vector<analysis::TCoding>*()> codings,
                            std::function<QString()> choose = {});

}  // namespace rivo::ui
