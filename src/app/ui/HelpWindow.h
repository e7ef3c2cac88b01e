#pragma once
// The help: one HTML page per numeric topic, data/help/<topic>.html, shown
// in a window of its own; links between pages work.
//
// The window has no parent: a modal sub-window blocks every window but its
// own, so the help follows the topmost modal window as its transient and
// stays readable and closable beside it (the clock window's link to the
// calibration topic, F1 in any sub-window).
#include <QDialog>
#include <QPointer>
#include <QString>

class QTextBrowser;

namespace rivo::ui {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // `owner`: the window the help belongs to while no modal window is open.
    explicit HelpWindow(QWidget* owner = nullptr);
    // Shows the topic's page, or a note that it is missing.
    void showTopic(int topic);
    // The file the topic's page is read from; empty when there is none.
    static QString topicFile(int topic);
    QString shownText() const;

private:
    void followModalWindow();

    QTextBrowser* browser_;
    QPointer<QWidget> owner_;
};

// Where the help pages lie: beside the program, in the install's data
// folder, or in the source tree during development.
QString helpFolder();

}  // namespace rivo::ui
