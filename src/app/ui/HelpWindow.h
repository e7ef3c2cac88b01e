#pragma once
// The help: one HTML page per numeric topic, data/help/<topic>.html, shown
// in a window of its own; links between pages work.
#include <QDialog>
#include <QString>

class QTextBrowser;

namespace rivo::ui {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the topic's page, or a note that it is missing.
    void showTopic(int topic);
    // The file the topic's page is read from; empty when there is none.
    static QString topicFile(int topic);
    QString shownText() const;

private:
    QTextBrowser* browser_;
};

// Where the help pages lie: beside the program, in the install's data
// folder, or in the source tree during development.
QString helpFolder();

}  // namespace rivo::ui
