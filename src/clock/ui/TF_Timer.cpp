/*
 * Dialog that shows the device clock live and sets the time, the correction, automatic
 * calibration, the daylight-saving switch and the wake-up. The constructor wires the day-to-second
 * fields into two DateFields groups, new time and wake-up, and routes their key presses through
 * eventFilter to the clock:: field rules. Each show runs FormActivate, which reads each value once
 * and starts a one-second timer that refreshes the clock and the calibration state. The set
 * buttons colour their group and call ClockControl's checked setters, which report problems to the
 * prompter. Only on Ok does the dialog show what control_ read back. done and closeEvent stop the
 * timer.
 */
#include "clock/ui/TF_Timer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "clock/ClockTexts.h"
#include "device/Device.h"
#include "device/WriteCheck.h"
#include "ui_TF_Timer.h"
#include "util/Prompter.h"
#include "util/ui/HelpKey.h"
#include "util/ui/QtText.h"

namespace rivo::ui {

namespace {

constexpr int kTimer1IntervalMs = 1000;
// The colour of an invalid value (0x0000FF in the window system's BGR order).
constexpr const char* kRedSheet = "color: #FF0000;";

// QString to std::string, as the clock:: rules take it.
std::string s(const QLineEdit* e) { return e->text().toStdString(); }

// A field allowing four or more characters is the year and has width 4; all the others have width
// 2.
int widthOf(const QLineEdit* e) { return e->maxLength() >= 4 ? 4 : 2; }

// The character a key press types, as the field rules see it; nothing for
// the keys that move around the window (they never reach the rules).
std::optional<char> typedChar(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return std::nullopt;
    // Backspace goes to the rules as kBackspace, so they can judge a deletion.
    case Qt::Key_Backspace: return clock::kBackspace;
    default: break;
    }
    // Keys that type nothing, such as arrows and modifiers, pass unjudged.
    if (key->text().isEmpty()) return std::nullopt;
    QChar c = key->text().at(0);
    // Anything beyond Latin-1 is refused like any other letter.
    return c.unicode() < 0x80 ? c.toLatin1() : 'x';
}

}  // namespace

TF_Timer::TF_Timer(device::Device& device, util::Prompter& prompter, std::function<void(int)> showHelp,
                   QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_Timer>()),
      device_(device),
      prompter_(prompter),
      showHelp_(std::move(showHelp)),
      control_(device),
      timer1_(new QTimer(this)) {
    ui_->setupUi(this);
    // Hides the title bar's "?" button; help comes through F1 and the link instead.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("helpTopic", clock::texts::kClockHelpTopic);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(kTimer1IntervalMs);
    connect(timer1_, &QTimer::timeout, this, &TF_Timer::Timer1Timer);

    // The fields are in typing order; nextAfter walks this order and ends at `after`, the group's
    // set button.
    newTime_ = {ui_->Ed_Tag, ui_->Ed_Monat, ui_->Ed_Jahr, ui_->Ed_Std, ui_->Ed_Min, ui_->Ed_Sek, ui_->Bt_SetTime};
    wake_ = {ui_->Ed_Wake_Tag, ui_->Ed_Wake_Monat, ui_->Ed_Wake_Jahr, ui_->Ed_Wake_Std, ui_->Ed_Wake_Min, nullptr,
             ui_->Bt_SetWakeup};
    // Every field gets the key rules, and when editing finishes it is padded out by fieldExit.
    for (const DateFields* g : {&newTime_, &wake_})
        for (QLineEdit* e : {g->day, g->month, g->year, g->hour, g->minute, g->second}) {
            // The wake-up group has no seconds field.
            if (!e) continue;
            e->installEventFilter(this);
            connect(e, &QLineEdit::editingFinished, this, [this, e] { fieldExit(e); });
        }
    // The day's maximum depends on the month and year: whenever either
    // changes, the day shows whether it still fits.
    for (const DateFields* g : {&newTime_, &wake_})
        for (QLineEdit* e : {g->month, g->year})
            connect(e, &QLineEdit::textChanged, this, [this, day = g->day] { colourField(day); });
    // The correction field has its own key rules; the other three are filtered only for mouse
    // presses that explain why they are locked.
    ui_->Ed_Korrektur->installEventFilter(this);
    ui_->GroupBoxWakeup->installEventFilter(this);
    ui_->Panel1->installEventFilter(this);
    ui_->Chk_AutoCal->installEventFilter(this);

    connect(ui_->Bt_SetTime, &QPushButton::clicked, this, &TF_Timer::Bt_SetTimeClick);
    connect(ui_->Bt_SetWakeup, &QPushButton::clicked, this, &TF_Timer::Bt_SetWakeupClick);
    connect(ui_->Chk_Wakeup, &QCheckBox::clicked, this, &TF_Timer::Chk_WakeupClick);
    connect(ui_->Chk_AutoCal, &QCheckBox::clicked, this, &TF_Timer::Chk_AutoCalClick);
    connect(ui_->SpinButton1Up, &QToolButton::clicked, this, &TF_Timer::SpinButton1UpClick);
    connect(ui_->SpinButton1Down, &QToolButton::clicked, this, &TF_Timer::SpinButton1DownClick);
    // reject ends in done, which stops the poll.
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->Label5, &QLabel::linkActivated, this, [this] {
        if (showHelp_) showHelp_(clock::texts::kAutoCalHelpTopic);
    });
}

TF_Timer::~TF_Timer() = default;

// exec blocks until the dialog closes.
void TF_Timer::open() { exec(); }

void TF_Timer::keyPressEvent(QKeyEvent* event) {
    // F1 opens help first; any other key takes the normal dialog path.
    if (openHelpOnF1(this, event, showHelp_)) return;
    QDialog::keyPressEvent(event);
}

// Reads the property that colourField sets; a field that was never coloured counts as not red.
bool TF_Timer::isRed(const QLineEdit* field) { return field->property("red").toBool(); }

void TF_Timer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, so a reopened dialog reads the device afresh.
    FormActivate();
}

void TF_Timer::closeEvent(QCloseEvent* event) {
    // Covers the title bar's close; done covers accept and reject.
    timer1_->stop();
    QDialog::closeEvent(event);
}

void TF_Timer::done(int result) {
    // FormCloseQuery: however the window closes, the poll stops with it.
    timer1_->stop();
    QDialog::done(result);
}

void TF_Timer::FormActivate() {
    GetWakeupTime();
    GetCorrectionValue();
    GetLastCorrection();
    GetDayLightSaving();
    // The clock at once rather than a second later; the time since setting
    // was read just now.
    showClock();
    // Started only after the first reads, so the first tick cannot run ahead of them.
    timer1_->start();
}

void TF_Timer::Timer1Timer() {
    // Reading the time since the last correction each second lets the auto-calibration box become
    // enabled while the window is open.
    showClock();
    GetLastCorrection();
}

void TF_Timer::showClock() {
    auto labels = clock::clockLabels(control_.readClock());
    ui_->Lb_Date_Big->setText(qs(labels.date));
    ui_->Lb_Time_Big->setText(qs(labels.time));
}

void TF_Timer::GetWakeupTime() { showWakeup(control_.readWakeup()); }

// Shows the wake-up bytes as fields, coloured by the field rules.
void TF_Timer::showWakeup(const clock::WakeupBytes& b) {
    auto f = clock::wakeupFields(b);
    ui_->Chk_Wakeup->setChecked(f.enabled);
    ui_->Ed_Wake_Tag->setText(qs(f.day));
    ui_->Ed_Wake_Monat->setText(qs(f.month));
    ui_->Ed_Wake_Jahr->setText(qs(f.year));
    ui_->Ed_Wake_Std->setText(qs(f.hour));
    ui_->Ed_Wake_Min->setText(qs(f.minute));
    colourGroup(wake_);
    // Changing the box from the program runs its click handler.
    Chk_WakeupClick();
}

void TF_Timer::GetCorrectionValue() {
    control_.GetCorrectionValue();
    showCorrectionValue();
}

void TF_Timer::showCorrectionValue() { ui_->Ed_Korrektur->setText(QString::number(control_.CorrectionValue)); }

void TF_Timer::GetLastCorrection() {
    control_.GetLastCorrection();
    showAutoCalState();
}

// Only disables: an allowed state enables the box but leaves its check and the correction field as
// they are. The spin button always follows the correction field.
void TF_Timer::showAutoCalState() {
    if (!control_.autoCalibrationAllowed()) {
        ui_->Chk_AutoCal->setEnabled(false);
        ui_->Chk_AutoCal->setChecked(false);
        ui_->Ed_Korrektur->setEnabled(true);
    } else {
        ui_->Chk_AutoCal->setEnabled(true);
    }
    ui_->SpinButton1->setEnabled(ui_->Ed_Korrektur->isEnabled());
}

// One garbled or lost reply must not turn the switch over when the clock is
// set: it is shown as two reads agree, with a second pair after a pair that
// disagreed.
void TF_Timer::GetDayLightSaving() {
    auto read = control_.readDaylightSavingTwice();
    if (read.check == device::WriteCheck::ReadsDiffer) read = control_.readDaylightSavingTwice();
    daylightSavingRead_ = read.check;
    // Anything but two agreeing reads shows the box unchecked; daylightSavingRead_ keeps the
    // verdict for Bt_SetTimeClick.
    ui_->Chk_DayLightSaving->setChecked(read.check == device::WriteCheck::Ok && read.on);
}

void TF_Timer::Chk_WakeupClick() { setWakeupFieldsEnabled(ui_->Chk_Wakeup->isChecked()); }

void TF_Timer::setWakeupFieldsEnabled(bool on) {
    for (QLineEdit* e : {wake_.day, wake_.month, wake_.year, wake_.hour, wake_.minute}) {
        // Switching the wake-up off empties its five fields.
        if (!on) e->clear();
        e->setEnabled(on);
    }
}

void TF_Timer::Chk_AutoCalClick() {
    // With automatic calibration on, the correction value cannot be edited or stepped.
    ui_->Ed_Korrektur->setEnabled(!ui_->Chk_AutoCal->isChecked());
    ui_->SpinButton1->setEnabled(ui_->Ed_Korrektur->isEnabled());
}

void TF_Timer::SpinButton1UpClick() {
    ui_->Ed_Korrektur->setText(qs(clock::stepCorrection(s(ui_->Ed_Korrektur), +1)));
}

void TF_Timer::SpinButton1DownClick() {
    ui_->Ed_Korrektur->setText(qs(clock::stepCorrection(s(ui_->Ed_Korrektur), -1)));
}

void TF_Timer::colourGroup(const DateFields& f) {
    for (QLineEdit* e : {f.day, f.month, f.year, f.hour, f.minute, f.second})
        if (e) colourField(e);
}

// The wake-up group leaves `second` empty.
clock::DateTimeEntry TF_Timer::entryOf(const DateFields& f) const {
    clock::DateTimeEntry e;
    e.day = s(f.day);
    e.month = s(f.month);
    e.year = s(f.year);
    e.hour = s(f.hour);
    e.minute = s(f.minute);
    if (f.second) e.second = s(f.second);
    return e;
}

void TF_Timer::Bt_SetTimeClick() {
    // The check judges the texts, all fields together; the colours follow
    // them, so the field it complains about shows red.
    colourGroup(newTime_);
    // Nothing is sent while the switch shown is not one two reads agreed on. Even a re-read that
    // now agrees is reported as ReadsDiffer, so the user checks the box before pressing again.
    if (daylightSavingRead_ != device::WriteCheck::Ok) {
        // Read again and shown; the user looks at the switch and sets again.
        GetDayLightSaving();
        device::reportWriteCheck(prompter_, daylightSavingRead_ == device::WriteCheck::Ok ? device::WriteCheck::ReadsDiffer
                                                                                      : daylightSavingRead_,
                                 false);
        return;
    }
    auto check = control_.setTimeChecked(entryOf(newTime_), ui_->Chk_AutoCal->isChecked(), s(ui_->Ed_Korrektur),
                                         ui_->Chk_DayLightSaving->isChecked(), prompter_);
    // setTimeChecked has already told the prompter why, and the fields stay as typed.
    if (check != device::WriteCheck::Ok) return;
    // Setting read the correction value, the time since setting and the
    // switch back; the clock group shows them. The wake-up fields keep
    // whatever the user is typing there.
    showCorrectionValue();
    showAutoCalState();
    ui_->Chk_DayLightSaving->setChecked(control_.DaylightSaving);
}

void TF_Timer::Bt_SetWakeupClick() {
    colourGroup(wake_);
    // An unchecked box asks setWakeupChecked to switch the wake-up off. On Ok the fields show the
    // wake-up as control_ read it back.
    auto check = control_.setWakeupChecked(ui_->Chk_Wakeup->isChecked(), entryOf(wake_), prompter_);
    if (check == device::WriteCheck::Ok) showWakeup(control_.Wakeup);
}

// Returns null for any field outside the two groups, such as Ed_Korrektur; the null seconds field
// is skipped.
const TF_Timer::DateFields* TF_Timer::groupOf(const QLineEdit* field) const {
    for (const DateFields* g : {&newTime_, &wake_})
        for (const QLineEdit* e : {g->day, g->month, g->year, g->hour, g->minute, g->second})
            if (e && e == field) return g;
    return nullptr;
}

QWidget* TF_Timer::nextAfter(const QLineEdit* field) const {
    const DateFields* g = groupOf(field);
    if (!g) return nullptr;
    QLineEdit* order[] = {g->day, g->month, g->year, g->hour, g->minute, g->second};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] != field) continue;
        // Example: in the wake-up group the minute is index 4 and order[5] is null, so focus goes
        // to Bt_SetWakeup.
        if (i + 1 < std::size(order) && order[i + 1]) return order[i + 1];
        return g->after;
    }
    return nullptr;
}

void TF_Timer::colourField(QLineEdit* field) {
    const DateFields* g = groupOf(field);
    if (!g) return;
    std::optional<bool> red;
    // Only the day needs its neighbours, since its maximum depends on month and year.
    if (field == g->day) red = clock::dayRed(s(g->day), s(g->month), s(g->year));
    else if (field == g->month) red = clock::monthRed(s(field));
    else if (field == g->year) red = clock::yearRed(s(field));  // empty keeps its colour
    else if (field == g->hour) red = clock::hourRed(s(field));
    else red = clock::minuteRed(s(field));
    // No verdict leaves the colour and the property as they were.
    if (!red) return;
    field->setProperty("red", *red);
    field->setStyleSheet(*red ? kRedSheet : "");
}

void TF_Timer::fieldExit(QLineEdit* field) {
    const DateFields* g = groupOf(field);
    if (!g) return;
    if (field == g->year) {
        // An empty year stays empty; every other field is passed to completeTwoDigits even when
        // empty.
        if (!field->text().isEmpty()) field->setText(qs(clock::completeYear(s(field))));
    } else {
        field->setText(qs(clock::completeTwoDigits(s(field))));
    }
}

bool TF_Timer::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && field == ui_->Ed_Korrektur) {
        if (event->type() == QEvent::KeyPress) {
            if (auto c = typedChar(static_cast<QKeyEvent*>(event))) {
                // Returning true swallows the key, so a refused character never reaches the field.
                if (!clock::acceptCorrectionKey(*c, field->cursorPosition())) return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            std::string now = clock::correctionAfterKeyUp(s(field));
            // setText moves the cursor to the end, so it is called only when the text actually
            // changed.
            if (now != s(field)) field->setText(qs(now));
        }
        return QDialog::eventFilter(watched, event);
    }
    if (field && groupOf(field)) {
        int width = widthOf(field);
        if (event->type() == QEvent::KeyPress) {
            if (auto c = typedChar(static_cast<QKeyEvent*>(event))) {
                // The rules see the width, current length and selection length, so a selected text
                // can be typed over.
                if (!clock::acceptFieldKey(*c, width, static_cast<int>(field->text().size()),
                                           static_cast<int>(field->selectedText().size())))
                    return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Recoloured on every key release, so red appears while typing rather than only on
            // leaving.
            colourField(field);
            // Only typing moves on: a Tab's release arrives at the field it
            // already moved to.
            bool typed = !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
            if (typed && clock::advanceAfterKey(width, static_cast<int>(field->text().size()),
                                                static_cast<int>(field->selectedText().size()))) {
                // Tab focus reason makes the next field behave as if tabbed into.
                if (QWidget* next = nextAfter(field)) next->setFocus(Qt::TabFocusReason);
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A click on the wake-up group while its box is off, or on the calibration panel or box
        // while calibration is disallowed, gets an explanation and is swallowed.
        if (watched == ui_->GroupBoxWakeup && !ui_->Chk_Wakeup->isChecked()) {
            prompter_.message(clock::texts::kActivateWakeupFirst, util::Icon::Information);
            return true;
        }
        if ((watched == ui_->Panel1 || watched == ui_->Chk_AutoCal) && !ui_->Chk_AutoCal->isEnabled()) {
            prompter_.message(clock::texts::kAutoCalNeeds12Hours, util::Icon::Information);
            return true;
        }
    }
    // All other events go on to the dialog.
    return QDialog::eventFilter(watched, event);
}

}  // namespace rivo::ui
