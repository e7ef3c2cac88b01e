/*
 * Provides the help window and locates its pages. helpFolder picks the folder. topicFile maps a
 * topic number to a page in that folder. showTopic loads the page, or a note that it is missing,
 * and then shows the window. Because the dialog has no parent, followModalWindow re-attaches it as
 * a transient of the current modal window, or of the owner, whenever the focused window changes
 * while it is visible.
 */
#include "app/ui/HelpWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "app/DataFiles.h"

namespace rivo::ui {

QString helpFolder() {
    // A portable copy keeps its data in a folder beside the program.
    const QString portable = QCoreApplication::applicationDirPath() + "/data/help";
    // The portable folder wins over the installed data folder. canonicalPath resolves links and
    // "..".
    if (QFileInfo(portable).isDir()) return QDir(portable).canonicalPath();
    if (auto dir = app::findProgramDataFolder("help")) return QDir(QString::fromStdString(*dir)).canonicalPath();
    // When neither folder exists, the result is empty and every topic counts as missing.
    return {};
}

// owner_ is a QPointer, so it reads as null once the owner is destroyed.
HelpWindow::HelpWindow(QWidget* owner) : QDialog(nullptr), browser_(new QTextBrowser(this)), owner_(owner) {
    setObjectName("HelpWindow");
    // Left open, it must not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromUtf8("Hilfe - Brovi Rivomatic"));
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenExternalLinks(true);
    auto* close = new QPushButton(QString::fromUtf8("Schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(640, 520);
    // A modal window opened while the help is shown would block it: it
    // follows every change of the focused window.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (isVisible()) followModalWindow();
    });
}

void HelpWindow::followModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    // When the help itself is the modal widget, or there is none, the window falls back to the
    // owner.
    QWidget* anchor = modal && modal != this ? modal->window() : owner_.data();
    if (!anchor || !anchor->windowHandle()) return;
    // create() makes the native window first, so there is a handle to attach.
    if (!windowHandle()) create();
    if (windowHandle()->transientParent() != anchor->windowHandle())
        windowHandle()->setTransientParent(anchor->windowHandle());
}

QString HelpWindow::topicFile(int topic) {
    QString folder = helpFolder();
    if (folder.isEmpty()) return {};
    // Topic 12 becomes "<folder>/12.html".
    QString file = folder + "/" + QString::number(topic) + ".html";
    return QFileInfo(file).isFile() ? file : QString();
}

void HelpWindow::showTopic(int topic) {
    QString file = topicFile(topic);
    if (file.isEmpty()) {
        browser_->setSearchPaths({helpFolder()});
        browser_->setHtml(QString::fromUtf8("<h2>Hilfe</h2><p>Zu diesem Thema (%1) gibt es noch keine Hilfeseite.</p>")
                              .arg(topic));
    } else {
        // The page's own folder is used as the search path, so relative links and images in it
        // resolve.
        browser_->setSearchPaths({QFileInfo(file).absolutePath()});
        browser_->setSource(QUrl::fromLocalFile(file));
    }
    // The transient parent is set before show(), so the window appears beside a modal window that
    // is already open.
    followModalWindow();
    show();
    raise();
    activateWindow();
}

QString HelpWindow::shownText() const { return browser_->toPlainText(); }

}  // namespace rivo::ui
