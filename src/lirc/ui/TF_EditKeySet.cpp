/*
 * Runs the dialog that chooses which key names a configuration holds: the left list shows
 * available names, the right list the chosen ones in order. Every change goes through a selection
 * object rebuilt from the key templates, the document and Neu on each showing. After each change,
 * the lists are refilled from that object and the buttons updated. Only OK writes the selection
 * into the document.
 */
#include "lirc/ui/TF_EditKeySet.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui_TF_EditKeySet.h"

namespace rivo::ui {

namespace {
// Each item shows the key name, with its hint as tooltip when there is one.
QListWidgetItem* keyItem(const lirc::T_Keyname& k) {
    auto* item = new QListWidgetItem(QString::fromStdString(k.KeyName));
    if (!k.KeyHint.empty()) item->setToolTip(QString::fromStdString(k.KeyHint));
    return item;
}
}  // namespace

TF_EditKeySet::TF_EditKeySet(LircUiContext& ctx, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_EditKeySet>()), ctx_(ctx) {
    ui_->setupUi(this);
    setProperty("helpTopic", kHelpKeySet);
    connect(ui_->Bt_Right, &QPushButton::clicked, this, &TF_EditKeySet::Bt_RightClick);
    connect(ui_->Bt_Left, &QPushButton::clicked, this, &TF_EditKeySet::Bt_LeftClick);
    connect(ui_->Bt_Up, &QPushButton::clicked, this, &TF_EditKeySet::Bt_UpClick);
    connect(ui_->Bt_Down, &QPushButton::clicked, this, &TF_EditKeySet::Bt_DownClick);
    connect(ui_->Kt_addNewKey, &QPushButton::clicked, this, &TF_EditKeySet::Kt_addNewKeyClick);
    connect(ui_->Bt_VorlageLaden, &QPushButton::clicked, this, &TF_EditKeySet::Bt_VorlageLadenClick);
    connect(ui_->Bt_OK, &QPushButton::clicked, this, &TF_EditKeySet::Bt_OKClick);
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->ListBox1, &QListWidget::itemSelectionChanged, this, &TF_EditKeySet::updateButtons);
    connect(ui_->ListBox2, &QListWidget::itemSelectionChanged, this, &TF_EditKeySet::updateButtons);
    // Load is enabled only while a template is chosen; index -1 is the placeholder state.
    connect(ui_->cmbVorlagen, &QComboBox::currentIndexChanged, this,
            [this](int index) { ui_->Bt_VorlageLaden->setEnabled(index >= 0); });
    // Filtering the viewport catches clicks on empty space in the right list.
    ui_->ListBox2->viewport()->installEventFilter(this);
}

TF_EditKeySet::~TF_EditKeySet() = default;

void TF_EditKeySet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// A click on the right list outside any item clears its selection.
bool TF_EditKeySet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->ListBox2->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!ui_->ListBox2->itemAt(m->position().toPoint())) {
            ui_->ListBox2->clearSelection();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_EditKeySet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (ctx_.showHelp) ctx_.showHelp(kHelpKeySet);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_EditKeySet::FormShow() {
    // emplace rebuilds the selection on every showing, so changes left by a cancelled session are
    // dropped.
    sel_.emplace(ctx_.KeyTemplates, ctx_.doc, Neu);
    FillLeftGrid();
    FillRightGrid();
    FillVorlagen();
    updateButtons();
}

void TF_EditKeySet::FillLeftGrid() {
    sel_->fillAvailable();
    ui_->ListBox1->clear();
    for (const auto& k : sel_->available()) ui_->ListBox1->addItem(keyItem(k));
}

void TF_EditKeySet::FillRightGrid(const std::vector<int>& select) {
    ui_->ListBox2->clear();
    for (const auto& k : sel_->selected()) ui_->ListBox2->addItem(keyItem(k));
    // The rows in select are marked after refilling. The first becomes the current row without
    // changing the selection, so insertPosition uses it.
    for (int i : select)
        if (auto* item = ui_->ListBox2->item(i)) item->setSelected(true);
    if (!select.empty()) ui_->ListBox2->setCurrentRow(select.front(), QItemSelectionModel::NoUpdate);
}

void TF_EditKeySet::FillVorlagen() {
    ui_->cmbVorlagen->clear();
    // Combo index i is passed on as template index i. Entry 0 is labelled kCompleteKeySet rather
    // than with KeyTemplates[0].Name, and later entries use their own names.
    ui_->cmbVorlagen->addItem(QString::fromUtf8(lirc::kCompleteKeySet));
    for (std::size_t i = 1; i < ctx_.KeyTemplates.size(); ++i)
        ui_->cmbVorlagen->addItem(QString::fromStdString(ctx_.KeyTemplates[i].Name));
    ui_->cmbVorlagen->setPlaceholderText(QString::fromUtf8(lirc::texts::kChooseTemplate));
    // No template is chosen after filling, so Load starts disabled.
    ui_->cmbVorlagen->setCurrentIndex(-1);
    ui_->Bt_VorlageLaden->setEnabled(false);
}

std::vector<int> TF_EditKeySet::selectedRows(QListWidget* list) const {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void TF_EditKeySet::updateButtons() {
    auto right = selectedRows(ui_->ListBox2);
    int last = ui_->ListBox2->count() - 1;
    ui_->Bt_Right->setEnabled(!selectedRows(ui_->ListBox1).empty());
    ui_->Bt_Left->setEnabled(!right.empty());
    // Up is off when the topmost selected row is already first, Down when the lowest is last. For
    // example, rows 0 and 2 of 5 allow Down but not Up.
    ui_->Bt_Up->setEnabled(!right.empty() && right.front() != 0);
    ui_->Bt_Down->setEnabled(!right.empty() && right.back() != last);
}

// New keys go before the right list's focused item when it has a selection.
int TF_EditKeySet::insertPosition() const {
    if (selectedRows(ui_->ListBox2).empty()) return -1;
    return ui_->ListBox2->currentRow();
}

void TF_EditKeySet::Bt_RightClick() {
    auto left = selectedRows(ui_->ListBox1);
    if (left.empty()) return;
    // The left list's focused row is kept, clamped to its new length: focus on row 4 with 3 names
    // left lands on row 2.
    int focused = ui_->ListBox1->currentRow();
    // addToSelection returns the rows the added keys took in the right list, and those rows are
    // marked.
    auto inserted = sel_->addToSelection(left, insertPosition());
    FillRightGrid(inserted);
    ui_->ListBox1->clear();
    for (const auto& k : sel_->available()) ui_->ListBox1->addItem(keyItem(k));
    if (ui_->ListBox1->count() > 0) {
        int keep = std::min(std::max(focused, 0), ui_->ListBox1->count() - 1);
        ui_->ListBox1->setCurrentRow(keep);
    }
    updateButtons();
}

void TF_EditKeySet::Bt_LeftClick() {
    sel_->removeFromSelection(selectedRows(ui_->ListBox2));
    FillRightGrid();
    FillLeftGrid();
    updateButtons();
}

void TF_EditKeySet::Bt_UpClick() {
    FillRightGrid(sel_->moveUp(selectedRows(ui_->ListBox2)));
    updateButtons();
}

void TF_EditKeySet::Bt_DownClick() {
    FillRightGrid(sel_->moveDown(selectedRows(ui_->ListBox2)));
    updateButtons();
}

void TF_EditKeySet::Kt_addNewKeyClick() {
    // An own key name is added at the insert position. A rejection comes back as a message, and
    // then the lists are not refilled.
    auto result = sel_->addOwnKey(ui_->Ed_newKey->text().toStdString(), insertPosition());
    if (result.error) {
        ctx_.prompter.message(*result.error, util::Icon::Warning);
        return;
    }
    FillRightGrid({result.index});
    ui_->ListBox1->clear();
    for (const auto& k : sel_->available()) ui_->ListBox1->addItem(keyItem(k));
    updateButtons();
}

void TF_EditKeySet::Bt_VorlageLadenClick() {
    int t = ui_->cmbVorlagen->currentIndex();
    if (t < 0) return;
    bool keep = true;
    // The question is asked only when the template would leave keys of the present selection out.
    if (sel_->templateLeavesKeysOut(t)) {
        // Escape and the close box keep the keys: the answer that loses nothing.
        int answer = ctx_.extMessage(this, lirc::texts::kTemplateQuestion,
                                     {lirc::texts::kTemplateKeep, lirc::texts::kTemplateRemove}, 0);
        // -1 cancels the load; answer 0 keeps the keys outside the template, and 1 removes them.
        if (answer < 0) return;
        keep = answer == 0;
    }
    sel_->loadTemplate(t, keep);
    FillLeftGrid();
    FillRightGrid();
    updateButtons();
}

void TF_EditKeySet::Bt_OKClick() {
    // Only here does the selection reach the document; Cancel just rejects.
    sel_->accept(ctx_.doc);
    accept();
}

}  // namespace rivo::ui
