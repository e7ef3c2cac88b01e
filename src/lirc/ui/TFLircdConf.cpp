/*
 * Runs the editor dialog for the LIRC configuration held in the shared context's document. Menu,
 * popup, button and grid-key commands change the document and then call refresh, which rebuilds
 * the grid, menus and move buttons. File and learning work goes to child dialogs and lirc
 * functions. A key with several codes fills several rows, so rowKey_ maps each grid row back to
 * its key's list index. KeyPosition (index + 1) carries the marked key across rebuilds. filling_
 * marks changes made by the code itself, so the change handlers ignore them.
 */
#include "lirc/ui/TFLircdConf.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "lirc/LearnCodes.h"
#include "lirc/ui/TF_EditKeySet.h"
#include "lirc/ui/TF_EditLircKey.h"
#include "lirc/ui/TF_LernLircCode.h"
#include "lirc/ui/TF_ProblemKey.h"
#include "lirc/ui/TF_SaveLircConfig.h"
#include "remote/ProfileStorage.h"
#include "ui_TFLircdConf.h"
#include "util/FileRead.h"

namespace rivo::ui {

namespace {
constexpr const char* kSaveQuestion = "Wollen Sie die Änderungen speichern?";
constexpr const char* kLearnAllQuestion = "Wollen sie jetzt direkt die ausgewählten Tasten alle anlernen?";
}  // namespace

TFLircdConf::TFLircdConf(LircUiContext& ctx, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFLircdConf>()), ctx_(ctx) {
    ui_->setupUi(this);
    ui_->mainLayout->setMenuBar(ui_->MainMenu1);
    setProperty("helpTopic", kHelpLircEditor);
    // The learn dialog is created first because the key dialog is constructed with a reference to
    // it.
    learn_ = new TF_LernLircCode(ctx_, this);
    keyDialog_ = new TF_EditLircKey(ctx_, *learn_, this);
    keySet_ = new TF_EditKeySet(ctx_, this);
    save_ = new TF_SaveLircConfig(ctx_, this);
    problemKey_ = new TF_ProblemKey(ctx_, this);
    // A problem-analysis request from the key dialog is passed on to the problem-key dialog.
    keyDialog_->analyseProblem = [this](const std::string& key) { problemKey_->analyseKey(key); };

    auto* g = grid();
    g->setColumnCount(3);
    g->setHorizontalHeaderLabels({"KEY-Name", "IR-Code", "Bemerkung"});
    g->setColumnWidth(0, 135);
    g->setColumnWidth(1, 100);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets eventFilter turn Delete, Insert and Enter on the grid into key commands.
    g->installEventFilter(this);

    // The popup reuses the form's actions ending in 2; popupFor enables or disables them for the
    // row under the mouse before each showing.
    popup_ = new QMenu(this);
    popup_->addAction(ui_->IRCodeanlernen2);
    popup_->addAction(ui_->weiterenIRCodelernen2);
    popup_->addSeparator();
    popup_->addAction(ui_->Tastebearbeiten2);
    popup_->addAction(ui_->Tasteentfernen2);
    popup_->addAction(ui_->neueTasteeinfgen2);
    popup_->addSeparator();
    popup_->addAction(ui_->alleTastenanlernen2);
    popup_->addAction(ui_->Tastenauswahlbearbeiten2);

    // Connects an action's triggered signal to a member function or lambda, with this dialog as
    // the receiver context.
    auto on = [this](QAction* a, auto f) { connect(a, &QAction::triggered, this, f); };
    on(ui_->Neuerstellen1, &TFLircdConf::newConfig);
    on(ui_->ffnen1, &TFLircdConf::openConfig);
    on(ui_->Speichern1, [this] { saveFile(); });
    on(ui_->Speichernunter1, [this] { saveFileAs(); });
    on(ui_->ConfigEditorbeenden1, [this] { close(); });
    on(ui_->IRCodelernen1, [this] { learnMarkedKey(false); });
    on(ui_->Tastebearbeiten1, &TFLircdConf::editKey);
    on(ui_->Problemtasteanalysieren1, &TFLircdConf::analyseProblemKey);
    on(ui_->Problemtasteanalysieren2, &TFLircdConf::analyseProblemKey);
    on(ui_->Tasteentfernen1, &TFLircdConf::removeKey);
    on(ui_->Tasteeinfgen1, &TFLircdConf::insertKey);
    on(ui_->Tastenauswahlbearbeiten1, &TFLircdConf::editKeySelection);
    on(ui_->markierteTastelernen1, [this] { learnMarkedKey(false); });
    on(ui_->weiterenIRCodelernen1, [this] { learnMarkedKey(true); });
    on(ui_->alleTastenanlernen1, &TFLircdConf::learnAllKeys);
    on(ui_->Hilfeanzeigen1, [this] {
        if (ctx_.showHelp) ctx_.showHelp(kHelpLircEditor);
    });
    on(ui_->IRCodeanlernen2, [this] { learnMarkedKey(false); });
    on(ui_->weiterenIRCodelernen2, [this] { learnMarkedKey(true); });
    on(ui_->Tastebearbeiten2, &TFLircdConf::editKey);
    on(ui_->Tasteentfernen2, &TFLircdConf::removeKey);
    on(ui_->neueTasteeinfgen2, &TFLircdConf::insertNewKey);
    on(ui_->alleTastenanlernen2, &TFLircdConf::learnAllKeys);
    on(ui_->Tastenauswahlbearbeiten2, &TFLircdConf::editKeySelection);

    connect(ui_->Bt_Up, &QPushButton::clicked, this, &TFLircdConf::Bt_UpClick);
    connect(ui_->Bt_Down, &QPushButton::clicked, this, &TFLircdConf::Bt_DownClick);
    connect(ui_->Bt_Schliessen, &QPushButton::clicked, this, [this] { close(); });
    connect(ui_->Lb_EmptyLink, &QLabel::linkActivated, this, [this] { editKeySelection(); });
    connect(g, &QTableWidget::itemSelectionChanged, this, [this] {
        // The remembered position follows the user's choice of key, by mouse or keyboard.
        if (!filling_) {
            int key = markedKey();
            if (key >= 0) ctx_.KeyPosition = key + 1;
        }
        updateMoveButtons();
    });
    // Double-click edits only on a row that belongs to a key.
    connect(g, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < rowKey_.size()) editKey();
    });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        int row = grid()->rowAt(pos.y());
        if (QMenu* m = popupFor(row)) m->popup(grid()->viewport()->mapToGlobal(pos));
    });
    // Each user edit of the text box replaces the document's remarks with its lines and marks the
    // document modified. An empty box leaves no remark lines at all, because splitting an empty
    // text would give one empty line.
    connect(ui_->Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_) return;
        ctx_.doc.LircModified = true;
        ctx_.doc.Remarks.clear();
        QString text = ui_->Memo1->toPlainText();
        if (!text.isEmpty())
            for (const auto& l : text.split('\n')) ctx_.doc.Remarks.push_back(l.toStdString());
    });
}

TFLircdConf::~TFLircdConf() = default;

QTableWidget* TFLircdConf::grid() const { return ui_->StringGrid1; }

void TFLircdConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // closing_ is reset on every showing, so a reopened dialog asks about unsaved changes again.
    closing_ = false;
    FormShow();
}

bool TFLircdConf::LoadKeyNamesFromFile() {
    // The loader returns an error text on failure; the error is shown and false returned, but
    // FormShow carries on either way.
    if (auto error = lirc::LoadKeyNamesFromFile(ctx_.keyNamesFile, ctx_.KeyTemplates)) {
        ctx_.prompter.message(*error, util::Icon::Error);
        return false;
    }
    return true;
}

// Each showing starts with no file name, unmodified, no remembered key, and an empty, disabled
// remarks box. The document's entries themselves are not cleared here.
void TFLircdConf::FormShow() {
    LoadKeyNamesFromFile();
    ctx_.doc.LircModified = false;
    ctx_.doc.LircFileName.clear();
    ctx_.KeyPosition = -1;
    // filling_ keeps clear() from marking the document modified through the textChanged handler.
    filling_ = true;
    ui_->Memo1->clear();
    filling_ = false;
    ui_->Memo1->setEnabled(false);
    refresh();
}

void TFLircdConf::refresh() {
    showGrid();
    configureMenu();
    updateMoveButtons();
}

void TFLircdConf::configureMenu() {
    // Everything is enabled first, then disabled by state. With no configuration, saving and both
    // key menus are off. With a configuration but no keys, only the commands that need an existing
    // key are off.
    for (QAction* a : findChildren<QAction*>()) a->setEnabled(true);
    for (QMenu* m : ui_->MainMenu1->findChildren<QMenu*>()) m->setEnabled(true);
    const auto& doc = ctx_.doc;
    if (!doc.hasConfiguration()) {
        ui_->Speichern1->setEnabled(false);
        ui_->Speichernunter1->setEnabled(false);
        ui_->Taste1->setEnabled(false);
        ui_->IRCode1->setEnabled(false);
        for (QAction* a : ui_->Taste1->actions()) a->setEnabled(false);
        for (QAction* a : ui_->IRCode1->actions()) a->setEnabled(false);
    } else if (doc.LircEntries.empty()) {
        for (QAction* a : {ui_->IRCodelernen1, ui_->Tastebearbeiten1, ui_->Problemtasteanalysieren1, ui_->Tasteentfernen1})
            a->setEnabled(false);
        ui_->IRCode1->setEnabled(false);
        for (QAction* a : ui_->IRCode1->actions()) a->setEnabled(false);
    }
}

void TFLircdConf::showGrid() {
    auto* g = grid();
    // The top visible row is remembered so the rebuilt grid scrolls back to it.
    int top = g->rowAt(0);
    // filling_ keeps the selection changes of the rebuild from overwriting KeyPosition.
    filling_ = true;
    g->clearContents();
    g->setRowCount(0);
    rowKey_.clear();
    const auto& doc = ctx_.doc;
    ui_->Pnl_NoConfig->setVisible(!doc.hasConfiguration());
    ui_->Pnl_EmptyConfig->setVisible(doc.hasConfiguration() && doc.LircEntries.empty());
    g->setVisible(doc.hasConfiguration() && !doc.LircEntries.empty());
    std::vector<int> firstRow;
    for (std::size_t i = 0; i < doc.LircEntries.size(); ++i) {
        const auto& e = doc.LircEntries[i];
        firstRow.push_back(g->rowCount());
        // A key gets one row per code, and at least one. A key with codes A and B fills two rows:
        // only the first shows the name and remark, and both rows map to the key's index in
        // rowKey_.
        std::size_t rows = std::max<std::size_t>(1, e.Code.size());
        for (std::size_t c = 0; c < rows; ++c) {
            int r = g->rowCount();
            g->insertRow(r);
            rowKey_.push_back(static_cast<int>(i));
            g->setItem(r, 0, new QTableWidgetItem(c == 0 ? QString::fromStdString(e.KeyName) : QString()));
            g->setItem(r, 1, new QTableWidgetItem(c < e.Code.size() ? QString::fromStdString(lirc::T6ByteArrayToString(e.Code[c])) : QString()));
            auto* remark = new QTableWidgetItem(c == 0 ? QString::fromStdString(e.KeyHint) : QString());
            if (c == 0 && !e.KeyHint.empty()) remark->setToolTip(QString::fromStdString(e.KeyHint));
            g->setItem(r, 2, remark);
        }
    }
    filling_ = false;
    // Scrolls back only when the old top row was below the first and still exists.
    if (top > 0 && top < g->rowCount()) g->scrollToItem(g->item(top, 0), QAbstractItemView::PositionAtTop);
    if (ctx_.KeyPosition > 0 && !firstRow.empty()) {
        // KeyPosition is clamped to the last key. With 3 keys and KeyPosition 5, index min(4, 2) =
        // 2 is selected. filling_ is already false here, so the selection handler stores the
        // clamped value 3 back.
        int key = std::min<int>(ctx_.KeyPosition - 1, static_cast<int>(firstRow.size()) - 1);
        g->selectRow(firstRow[static_cast<std::size_t>(key)]);
        g->scrollToItem(g->item(firstRow[static_cast<std::size_t>(key)], 0));
    }
}

void TFLircdConf::updateMoveButtons() {
    int key = markedKey();
    int last = static_cast<int>(ctx_.doc.LircEntries.size()) - 1;
    // Up needs a key above the marked one, Down a key below it. With nothing marked, key is -1 and
    // both buttons are disabled.
    ui_->Bt_Up->setEnabled(key >= 1);
    ui_->Bt_Down->setEnabled(key >= 0 && key < last);
}

int TFLircdConf::markedKey() const {
    // The grid allows one selected row, so the first selected row is the only one.
    auto rows = grid()->selectionModel() ? grid()->selectionModel()->selectedRows() : QModelIndexList{};
    if (rows.isEmpty()) return -1;
    int row = rows.front().row();
    if (row < 0 || static_cast<std::size_t>(row) >= rowKey_.size()) return -1;
    return rowKey_[static_cast<std::size_t>(row)];
}

void TFLircdConf::selectKey(int index) {
    // Selects the first row of the key with the given list index and remembers it. An index with
    // no row changes nothing.
    for (std::size_t r = 0; r < rowKey_.size(); ++r)
        if (rowKey_[r] == index) {
            grid()->selectRow(static_cast<int>(r));
            ctx_.KeyPosition = index + 1;
            return;
        }
}

QMenu* TFLircdConf::popupFor(int row) {
    // With no configuration, no popup opens. Over a blank area the row commands are disabled, and
    // learn-all too when there are no keys. Over a row, that row is selected and remembered before
    // the popup shows.
    if (!ctx_.doc.hasConfiguration()) return nullptr;
    for (QAction* a : popup_->actions()) a->setEnabled(true);
    if (row < 0 || static_cast<std::size_t>(row) >= rowKey_.size()) {
        for (QAction* a : {ui_->IRCodeanlernen2, ui_->weiterenIRCodelernen2, ui_->Tastebearbeiten2, ui_->Tasteentfernen2})
            a->setEnabled(false);
        if (ctx_.doc.LircEntries.empty()) ui_->alleTastenanlernen2->setEnabled(false);
        // A click on no row: "neue Taste einfügen" appends.
        ctx_.KeyPosition = -1;
    } else {
        grid()->selectRow(row);
        ctx_.KeyPosition = rowKey_[static_cast<std::size_t>(row)] + 1;
    }
    return popup_;
}

bool TFLircdConf::eventFilter(QObject* watched, QEvent* event) {
    // These commands fire on key release and only when a configuration exists. Enter edits only
    // when a key is marked.
    if (watched == grid() && event->type() == QEvent::KeyRelease && ctx_.doc.hasConfiguration()) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete) {
            removeKey();
            return true;
        }
        if (k->key() == Qt::Key_Insert) {
            insertKey();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && markedKey() >= 0) {
            editKey();
            return true;
        }
    }
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter edits the key; it must not reach the dialog's default button.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- file commands ----

bool TFLircdConf::actFileSaved() {
    // Returns true when the caller may go on: nothing changed, the save succeeded, or the user
    // chose not to save. Cancel or a failed save returns false.
    if (!ctx_.doc.LircModified) return true;
    switch (ctx_.prompter.ask(kSaveQuestion, util::Buttons::YesNoCancel, util::Icon::Question)) {
    case util::Button::Yes: return saveFile();
    case util::Button::No: return true;
    default: return false;
    }
}

void TFLircdConf::newConfig() {
    if (!actFileSaved()) return;
    // Neu is set before exec; cancelling the key-set dialog returns before any of the document's
    // file settings change.
    keySet_->Neu = true;
    if (keySet_->exec() != QDialog::Accepted) return;
    auto& doc = ctx_.doc;
    // The new document gets the unnamed placeholder and default writing settings. It counts as
    // modified, so closing asks to save.
    doc.LircFileName = lirc::kUnnamed;
    doc.WriteConfigStrings = true;
    doc.LinuxLineEnds = false;
    doc.LircDriver = lirc::LircDriverVariant::IRMan;
    doc.LircModified = true;
    doc.Remarks.clear();
    // A new file is one remote of its own, named after the device.
    doc.RemoteName.clear();
    doc.RemotesBefore.clear();
    doc.RemotesAfter.clear();
    filling_ = true;
    ui_->Memo1->clear();
    filling_ = false;
    ui_->Memo1->setEnabled(true);
    selectFirstKey();
    // Learning all keys is offered only when the accepted key set is not empty.
    if (!doc.LircEntries.empty() &&
        ctx_.prompter.ask(kLearnAllQuestion, util::Buttons::YesNo, util::Icon::Question) == util::Button::Yes)
        learnAllKeys();
}

void TFLircdConf::openConfig() {
    if (!actFileSaved()) return;
    QString path = ctx_.chooseOpenFile
                       ? ctx_.chooseOpenFile(this)
                       : QFileDialog::getOpenFileName(this, QString(), QString(), "Config-Datei (*.conf);;Alle Dateien (*)");
    if (path.isEmpty()) return;
    // A path that is not a regular file is refused with the returned message before any read.
    if (auto refused = util::notARegularFile(path.toStdString())) {
        ctx_.prompter.message(*refused, util::Icon::Error);
        return;
    }
    // When the file holds several remotes, the reader asks through askRemote which one to edit.
    auto choose = [this](const std::vector<std::string>& names) { return ctx_.askRemote(this, names); };
    if (!lirc::readFromFile(ctx_.doc, path.toStdString(), ctx_.prompter, choose)) {
        // A rejected file still brings its remarks.
        filling_ = true;
        ui_->Memo1->setPlainText(QString::fromStdString([&] {
            std::string t;
            // Joins the remarks with a newline between each two, none after the last.
            for (std::size_t i = 0; i < ctx_.doc.Remarks.size(); ++i) t += (i ? "\n" : "") + ctx_.doc.Remarks[i];
            return t;
        }()));
        filling_ = false;
        return;
    }
    // Only a successful read sets the file name and clears the modified flag.
    ctx_.doc.LircFileName = path.toStdString();
    ctx_.doc.LircModified = false;
    filling_ = true;
    QStringList lines;
    for (const auto& r : ctx_.doc.Remarks) lines << QString::fromStdString(r);
    ui_->Memo1->setPlainText(lines.join('\n'));
    filling_ = false;
    ui_->Memo1->setEnabled(true);
    selectFirstKey();
}

// The key commands act on the marked key, so a fresh list starts with one.
void TFLircdConf::selectFirstKey() {
    // KeyPosition 1 is the first key; refresh then selects it through showGrid.
    ctx_.KeyPosition = ctx_.doc.LircEntries.empty() ? -1 : 1;
    refresh();
}

bool TFLircdConf::saveFile() {
    // A document that needs a file name goes through the save-as path instead.
    if (ctx_.doc.needsFileName()) return saveFileAs();
    // The device data is read before writing; if the device's reads disagree, nothing is written.
    auto data = ctx_.writerData();
    if (!data) return false;
    if (auto error = lirc::saveFileTo(ctx_.doc, ctx_.doc.LircFileName, *data)) {
        ctx_.prompter.message(*error, util::Icon::Error);
        return false;
    }
    return true;
}

bool TFLircdConf::saveFileAs() {
    // Without a connected device, the save dialog is given the profile name "unknown".
    std::string profile = "unknown";
    if (ctx_.device.DeviceFound && ctx_.device.connected())
        profile = remote::getConfigNameFromDevice(remote::deviceAccess(ctx_.device));
    save_->setProfileName(profile);
    if (save_->exec() != QDialog::Accepted) return false;
    auto data = ctx_.writerData();
    if (!data) return false;
    // The write uses LircFileName as it stands after the save dialog was accepted.
    if (auto error = lirc::saveFileTo(ctx_.doc, ctx_.doc.LircFileName, *data)) {
        ctx_.prompter.message(*error, util::Icon::Error);
        return false;
    }
    return true;
}

void TFLircdConf::closeEvent(QCloseEvent* event) {
    // closing_ lets a close that was already confirmed pass without asking again, and
    // QDialog::reject ends exec. If the save question is cancelled or saving fails, the close is
    // ignored and the dialog stays open.
    if (closing_ || actFileSaved()) {
        closing_ = true;
        event->accept();
        QDialog::reject();
        return;
    }
    event->ignore();
}

// Escape and other rejects go through close, so unsaved changes are always asked about.
void TFLircdConf::reject() { close(); }

void TFLircdConf::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (ctx_.showHelp) ctx_.showHelp(kHelpLircEditor);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- key commands ----

void TFLircdConf::editKey() {
    int key = markedKey();
    if (key < 0) return;
    // Taste is set to the marked key's name. After acceptance, LircArrayIndex from the dialog
    // becomes the remembered position.
    keyDialog_->Taste = ctx_.doc.LircEntries[static_cast<std::size_t>(key)].KeyName;
    if (keyDialog_->exec() != QDialog::Accepted) return;
    ctx_.KeyPosition = keyDialog_->LircArrayIndex + 1;
    ctx_.doc.LircModified = true;
    refresh();
}

void TFLircdConf::insertKey() {
    int key = markedKey();
    // Remembers the marked key, if any; with none, the previous KeyPosition stays.
    if (key >= 0) ctx_.KeyPosition = key + 1;
    insertNewKey();
}

void TFLircdConf::insertNewKey() {
    // An empty Taste is what distinguishes inserting a new key from editing one.
    keyDialog_->Taste.clear();
    if (keyDialog_->exec() != QDialog::Accepted) return;
    ctx_.doc.LircModified = true;
    refresh();
}

void TFLircdConf::removeKey() {
    int key = markedKey();
    if (key < 0) return;
    ctx_.doc.deleteFromLircArray(key);
    ctx_.doc.LircModified = true;
    // The key that followed takes the place.
    ctx_.KeyPosition = std::min<int>(key + 1, static_cast<int>(ctx_.doc.LircEntries.size()));
    if (ctx_.doc.LircEntries.empty()) ctx_.KeyPosition = -1;
    refresh();
}

void TFLircdConf::Bt_UpClick() {
    int key = markedKey();
    if (key > 0) {
        // After swapping with the key above, the moved key sits at index key-1, which is
        // KeyPosition key.
        std::swap(ctx_.doc.LircEntries[static_cast<std::size_t>(key) - 1], ctx_.doc.LircEntries[static_cast<std::size_t>(key)]);
        ctx_.KeyPosition = key;
        ctx_.doc.LircModified = true;
    }
    refresh();
}

void TFLircdConf::Bt_DownClick() {
    int key = markedKey();
    if (key >= 0 && static_cast<std::size_t>(key) + 1 < ctx_.doc.LircEntries.size()) {
        std::swap(ctx_.doc.LircEntries[static_cast<std::size_t>(key)], ctx_.doc.LircEntries[static_cast<std::size_t>(key) + 1]);
        // After swapping with the key below, the moved key sits at index key+1, which is
        // KeyPosition key+2.
        ctx_.KeyPosition = key + 2;
        ctx_.doc.LircModified = true;
    }
    refresh();
}

void TFLircdConf::editKeySelection() {
    // Neu false makes the key-set dialog edit the present selection instead of starting a new one.
    keySet_->Neu = false;
    if (keySet_->exec() != QDialog::Accepted) return;
    ctx_.doc.LircModified = true;
    refresh();
}

bool TFLircdConf::deviceReady() {
    if (ctx_.device.DeviceFound && ctx_.device.connected()) return true;
    ctx_.prompter.message(lirc::texts::kNoDevice, util::Icon::Error);
    return false;
}

void TFLircdConf::learnMarkedKey(bool addCode) {
    // Learning needs a connected device. The device's data is cached first, so a device lost
    // during learning still leaves that data for saving.
    if (!deviceReady() || !ctx_.readDeviceDataBeforeLearning()) return;
    int key = markedKey();
    if (key < 0) return;
    // Only result 1 from learnEntry counts as learned and marks the document modified.
    if (learn_->learnEntry(key, true, addCode) == 1) {
        ctx_.KeyPosition = key + 1;
        ctx_.doc.LircModified = true;
        refresh();
    }
}

void TFLircdConf::analyseProblemKey() {
    if (!deviceReady()) return;
    const int key = markedKey();
    // With no marked key, the analysis starts with an empty key name.
    problemKey_->analyseKey(key < 0 ? std::string() : ctx_.doc.LircEntries[static_cast<std::size_t>(key)].KeyName);
}

void TFLircdConf::learnAllKeys() {
    if (!deviceReady() || !ctx_.readDeviceDataBeforeLearning()) return;
    // The run walks the document's keys. learnEntry results map 1 to Learned, 3 to Stopped, 99 to
    // Skipped and anything else to Cancelled. run.next picks the next key, and a current() below 0
    // ends the loop.
    lirc::LearnAllRun run(ctx_.doc);
    while (run.current() >= 0) {
        int result = learn_->learnEntry(run.current(), false, false);
        auto r = result == 1 ? lirc::LearnResult::Learned
                 : result == 3  ? lirc::LearnResult::Stopped
                 : result == 99 ? lirc::LearnResult::Skipped
                                : lirc::LearnResult::Cancelled;
        // A skipped key waits 300 ms before the next one.
        if (r == lirc::LearnResult::Skipped) ctx_.waiter.waitMs(300);
        run.next(r);
    }
    // A cancelled run leaves the grid as it was.
    if (!run.cancelled()) refresh();
}

}  // namespace rivo::ui
