/*
 * Edits one key of the configuration. On each show, FormShow uses Taste to decide whether the key
 * is new or existing. A new key gets a combo of template names not yet in the document; an
 * existing key gets its name, hint and codes filled in. The codes live in the memo, one per line,
 * and Bt_receiveCodeClick passes these lines to the learning dialog, which may replace or extend
 * them. Bt_OKClick packs name, hint and lines into a KeyDialogInput and lets applyKeyDialog change
 * the document; the dialog accepts only when that call reports no error.
 */
#include "lirc/ui/TF_EditLircKey.h"

#include "lirc/LearnCodes.h"
#include "lirc/ui/TF_LernLircCode.h"
#include "ui_TF_EditLircKey.h"

namespace rivo::ui {

TF_EditLircKey::TF_EditLircKey(LircUiContext& ctx, TF_LernLircCode& learn, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TF_EditLircKey>()), ctx_(ctx), learn_(learn) {
    ui_->setupUi(this);
    connect(ui_->Bt_OK, &QPushButton::clicked, this, &TF_EditLircKey::Bt_OKClick);
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->Bt_receiveCode, &QPushButton::clicked, this, &TF_EditLircKey::Bt_receiveCodeClick);
    // The callback is optional; when it is unset, the button does nothing.
    connect(ui_->Bt_analyzeCode, &QPushButton::clicked, this, [this] {
        if (analyseProblem) analyseProblem(currentName());
    });
    connect(ui_->cmb_Taste, &QComboBox::currentTextChanged, this, &TF_EditLircKey::cmb_TasteChange);
    connect(ui_->Ed_Taste, &QLineEdit::editingFinished, this, &TF_EditLircKey::Ed_TasteExit);
    // textChanged is also routed here, so the buttons follow each keystroke and not only leaving
    // the field.
    connect(ui_->Ed_Taste, &QLineEdit::textChanged, this, &TF_EditLircKey::Ed_TasteExit);
}

TF_EditLircKey::~TF_EditLircKey() = default;

void TF_EditLircKey::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_EditLircKey::FormShow() {
    // Neu is recomputed from Taste on every show, so any value the caller set beforehand is
    // overwritten.
    Neu = Taste.empty();
    // Signals are blocked while clearing, so cmb_TasteChange does not run on the intermediate
    // empty text.
    ui_->cmb_Taste->blockSignals(true);
    ui_->cmb_Taste->clear();
    ui_->cmb_Taste->setCurrentText(QString());
    ui_->cmb_Taste->blockSignals(false);
    ui_->Ed_Hinweis->clear();
    ui_->memo_Codes->clear();
    ui_->cmb_Taste->setVisible(Neu);
    ui_->Ed_Taste->setVisible(!Neu);
    if (Neu) {
        ui_->cmb_Taste->blockSignals(true);
        // Only the first template is offered, and only names the document does not already hold,
        // so the list never suggests an existing key.
        if (!ctx_.KeyTemplates.empty())
            for (const auto& k : ctx_.KeyTemplates.front().Keys)
                if (ctx_.doc.indexOfKey(k.KeyName) < 0) ui_->cmb_Taste->addItem(QString::fromStdString(k.KeyName));
        // Index -1 plus empty text leaves nothing preselected; because signals are still blocked,
        // no hint is loaded yet.
        ui_->cmb_Taste->setCurrentIndex(-1);
        ui_->cmb_Taste->setCurrentText(QString());
        ui_->cmb_Taste->blockSignals(false);
        ui_->cmb_Taste->setFocus();
    } else {
        ui_->Ed_Taste->setText(QString::fromStdString(Taste));
        // The index found here is later passed to applyKeyDialog; if the name is not in the
        // document, it stays negative and hint and codes remain empty.
        LircArrayIndex = ctx_.doc.indexOfKey(Taste);
        if (LircArrayIndex >= 0) {
            const auto& e = ctx_.doc.LircEntries[static_cast<std::size_t>(LircArrayIndex)];
            ui_->Ed_Hinweis->setText(QString::fromStdString(e.KeyHint));
            for (const auto& c : e.Code) ui_->memo_Codes->appendPlainText(QString::fromStdString(lirc::T6ByteArrayToString(c)));
        }
    }
    // Run once so the buttons' enabled state matches the freshly filled fields.
    Ed_TasteExit();
}

std::string TF_EditLircKey::currentName() const {
    return (Neu ? ui_->cmb_Taste->currentText() : ui_->Ed_Taste->text()).toStdString();
}

void TF_EditLircKey::cmb_TasteChange() {
    std::string name = ui_->cmb_Taste->currentText().toStdString();
    // The hint is taken from an entry already in the document first, then from the first template,
    // and is otherwise cleared.
    int existing = ctx_.doc.indexOfKey(name);
    if (existing >= 0) {
        const auto& e = ctx_.doc.LircEntries[static_cast<std::size_t>(existing)];
        ui_->Ed_Hinweis->setText(QString::fromStdString(e.KeyHint));
        for (const auto& c : e.Code) ui_->memo_Codes->appendPlainText(QString::fromStdString(lirc::T6ByteArrayToString(c)));
    } else if (int t = ctx_.KeyTemplates.empty() ? -1 : lirc::indexOfKeyname(ctx_.KeyTemplates.front().Keys, name); t >= 0) {
        ui_->Ed_Hinweis->setText(QString::fromStdString(ctx_.KeyTemplates.front().Keys[static_cast<std::size_t>(t)].KeyHint));
    } else {
        ui_->Ed_Hinweis->clear();
    }
}

void TF_EditLircKey::Ed_TasteExit() {
    // For a new key the three buttons are always enabled; for an existing key they need a
    // non-empty name, e.g. Neu false and text "" disables all three.
    bool named = Neu || !ui_->Ed_Taste->text().isEmpty();
    ui_->Bt_OK->setEnabled(named);
    ui_->Bt_receiveCode->setEnabled(named);
    ui_->Bt_analyzeCode->setEnabled(named);
}

std::vector<std::string> TF_EditLircKey::codeLines() const {
    std::vector<std::string> lines;
    QString text = ui_->memo_Codes->toPlainText();
    // An empty memo yields no lines, rather than the single empty string that splitting "" would
    // give.
    if (text.isEmpty()) return lines;
    for (const auto& l : text.split('\n')) lines.push_back(l.toStdString());
    return lines;
}

void TF_EditLircKey::Bt_receiveCodeClick() {
    // Learning needs a device that was found and is still connected; otherwise only the error is
    // shown.
    if (!ctx_.device.DeviceFound || !ctx_.device.connected()) {
        ctx_.prompter.message(lirc::texts::kNoDevice, util::Icon::Error);
        return;
    }
    bool add = false;
    auto lines = codeLines();
    bool hasCode = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
    if (hasCode) {
        // Escape cancels here: it must not silently add a code.
        int answer = ctx_.extMessage(this, lirc::texts::kCodeExistsQuestion, {"Ersetzen", "Hinzufügen", "Abbrechen"}, 2);
        // Answers follow the button order: 0 replaces, 1 adds, and 2 or a negative result leaves
        // the memo untouched.
        if (answer < 0 || answer == 2) return;
        add = answer == 1;
    }
    // Blank lines are dropped before learning. The memo is rewritten from the lines only when
    // learning returns 1 (learned).
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    if (learn_.learnLines(currentName(), lines, add) == 1) {
        ui_->memo_Codes->clear();
        for (const auto& l : lines) ui_->memo_Codes->appendPlainText(QString::fromStdString(l));
    }
}

void TF_EditLircKey::Bt_OKClick() {
    lirc::KeyDialogInput in;
    in.neu = Neu;
    in.lircArrayIndex = LircArrayIndex;
    // For a new key the combo text is copied into Ed_Taste first, so the name is read from one
    // place below.
    if (Neu) ui_->Ed_Taste->setText(ui_->cmb_Taste->currentText());
    in.name = ui_->Ed_Taste->text().toStdString();
    in.hint = ui_->Ed_Hinweis->text().toStdString();
    in.codeLines = codeLines();
    auto r = lirc::applyKeyDialog(ctx_.doc, in, ctx_.KeyPosition);
    if (r.error) {
        ctx_.prompter.message(*r.error, util::Icon::Warning);
        return;
    }
    // applyKeyDialog reports where the entry ended up; the caller can read it from LircArrayIndex
    // after accept.
    LircArrayIndex = r.lircArrayIndex;
    accept();
}

}  // namespace rivo::ui
