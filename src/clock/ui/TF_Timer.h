#pragma once
// "Uhrzeit / Wakeup-Timer": the device clock live, setting it with its
// correction value, automatic calibration and daylight-saving switch, and
// programming or switching off the wake-up time.
//
// The window reads the device when it opens (each value once), polls the
// clock once a second, and reads a group back after its set command went
// out (the device acknowledges none of them): the success message and the
// group as the device holds it only when the read-back shows what was sent,
// else why not, with the fields left as typed. It does not read again when
// one of its message boxes closes, so what the user typed but has not sent
// stays in the fields.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "clock/ClockFields.h"
#include "clock/DeviceClock.h"

class QLineEdit;
class QTimer;
namespace Ui {
class TF_Timer;
}
namespace rivo::device {
class Device;
}
namespace rivo::util {
class Prompter;
}

namespace rivo::ui {

class TF_Timer : public QDialog {
    Q_OBJECT
public:
    TF_Timer(device::Device& device, util::Prompter& prompter, std::function<void(int)> showHelp = {},
             QWidget* parent = nullptr);
    ~TF_Timer() override;

    // Opens the window modally.
    void open() override;

    clock::ClockControl& control() { return control_; }
    QTimer* timer1() const { return timer1_; }
    // Whether a field shows its value in red (the set buttons go by this).
    static bool isRed(const QLineEdit* field);

    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    struct DateFields {
        QLineEdit *day, *month, *year, *hour, *minute, *second;  // second is null for the wake-up
        QWidget* after;  // what the last field hands the focus to
    };
    void FormActivate();
    void GetWakeupTime();
    void showWakeup(const clock::WakeupBytes& b);
    void GetCorrectionValue();
    void GetLastCorrection();
    void GetDayLightSaving();
    void showClock();
    void showCorrectionValue();
    void showAutoCalState();
    void Bt_SetTimeClick();
    void Bt_SetWakeupClick();
    void Chk_WakeupClick();
    void Chk_AutoCalClick();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void setWakeupFieldsEnabled(bool on);
    void colourField(QLineEdit* field);
    void fieldExit(QLineEdit* field);
    void colourGroup(const DateFields& f);
    clock::DateTimeEntry entryOf(const DateFields& f) const;
    const DateFields* groupOf(const QLineEdit* field) const;
    QWidget* nextAfter(const QLineEdit* field) const;

    std::unique_ptr<Ui::TF_Timer> ui_;
    device::Device& device_;
    util::Prompter& prompter_;
    std::function<void(int)> showHelp_;
    clock::ClockControl control_;
    QTimer* timer1_;
    DateFields newTime_{};
    DateFields wake_{};
    // How the daylight-saving switch shown was read: "Uhr stellen" writes
    // the box back, so it writes only a switch that two reads agreed on.
    device::WriteCheck daylightSavingRead_ = device::WriteCheck::NoAnswer;
};

}  // namespace rivo::ui
