/*
 * Loads a file of captures, analyses each one for the signal view, and opens that view from a
 * dialog or a menu entry. annotateSignalFile feeds every well-formed line, in file order, through
 * a single DetectionStream built on one AnalysisState that holds the given codings, and keeps one
 * titled SignalCapture per line. openSignalFile checks the chosen path, annotates the file, and
 * shows a modal TF_SignalView. addSignalFileEntry wires a menu action to openSignalFile.
 */
#include "analysis/ui/SignalFileView.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "analysis/AnalysisState.h"
#include "analysis/CaptureFile.h"
#include "analysis/DetectionStream.h"
#include "util/FileRead.h"

namespace rivo::ui {

SignalFile annotateSignalFile(const std::string& path, const std::vector<analysis::TCoding>& codings) {
    SignalFile out;
    const auto file = analysis::readCaptureFile(path);
    // A read error returns at once, with no captures.
    if (!file.error.empty()) {
        out.error = file.error;
        return out;
    }
    analysis::AnalysisState s;
    s.Codings = codings;
    analysis::DetectionStream stream(s);
    for (const auto& line : file.lines) {
        if (!line.error.empty()) continue;  // malformed lines are skipped, as analyze does
        SignalCapture c;
        // Titled by the line's number in the file, with its key in brackets when it has one.
        c.title = QStringLiteral("Zeile %1").arg(line.lineNumber);
        if (!line.key.empty()) c.title += QStringLiteral(" (%1)").arg(QString::fromStdString(line.key));
        stream.feed(line.ticks, c.analysis);
        out.captures.push_back(std::move(c));
    }
    // This also covers a file whose every line was malformed.
    if (out.captures.empty()) out.error = "Die Datei enthält keine Aufzeichnung.";
    return out;
}

void openSignalFile(QWidget* parent, const std::vector<analysis::TCoding>& codings,
                    const std::function<QString()>& choose) {
    // When `choose` is given it replaces the dialog; an empty path means cancelled.
    const QString path = choose ? choose()
                                : QFileDialog::getOpenFileName(parent, QStringLiteral("Aufzeichnungen öffnen"), {},
                                                               QStringLiteral("Aufzeichnungen (*.txt *.jsonl);;Alle Dateien (*)"));
    if (path.isEmpty()) return;
    // Anything other than a regular file is refused before it is read, with the returned message.
    if (auto refused = util::notARegularFile(path.toStdString())) {
        QMessageBox::warning(parent, QStringLiteral("Signalansicht"), QString::fromStdString(*refused));
        return;
    }
    SignalFile file = annotateSignalFile(path.toStdString(), codings);
    if (!file.error.empty()) {
        QMessageBox::warning(parent, QStringLiteral("Signalansicht"), QString::fromStdString(file.error));
        return;
    }
    // The view takes the captures over and runs modally until it is closed.
    TF_SignalView view(std::move(file.captures), parent);
    view.setWindowTitle(QStringLiteral("Signalansicht – ") + path);
    view.exec();
}

QAction* addSignalFileEntry(QMenu* menu, QWidget* parent,
                            std::function<const std::vector<analysis::TCoding>*()> codings,
                            std::function<QString()> choose) {
    QAction* entry = menu->addAction(QStringLiteral("Signale aus Datei anzeigen..."));
    entry->setObjectName(QStringLiteral("SignaleausDatei1"));
    // The definitions are fetched on each trigger, so the current ones are used. With parent as
    // the context object, the connection ends when parent is destroyed.
    QObject::connect(entry, &QAction::triggered, parent, [parent, codings = std::move(codings), choose = std::move(choose)] {
        if (const auto* known = codings()) openSignalFile(parent, *known, choose);
    });
    return entry;
}

}  // namespace rivo::ui
