/*
 * Implements the shared LIRC context's device-data read and its two user questions. When a
 * replacement function is set, each question uses it; otherwise it falls back to a Qt dialog.
 * writerData supplies the data the file writer needs. readDeviceDataBeforeLearning caches that
 * data, so a later write without a connection can still use it.
 */
#include "lirc/ui/LircUiContext.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "actions/ActionStorage.h"
#include "device/WriteCheck.h"
#include "lirc/LircDeviceData.h"

namespace rivo::ui {

std::optional<lirc::WriterDeviceData> LircUiContext::writerData() {
    // The device counts as connected only when it was found and connected() also holds. Without a
    // connection, any data cached before learning is returned without reading again.
    const bool connected = device.DeviceFound && device.connected();
    if (!connected && dataBeforeLearning) return dataBeforeLearning;
    auto link = actions::deviceLink(device);
    lirc::WriterDeviceData data;
    // The device is passed only when connected. The lambda is how readWriterDeviceData gets the
    // on/off action codes: each call reads the actions through the device link into a fresh table
    // and returns their codes in table order.
    auto check = lirc::readWriterDeviceData(connected ? &device : nullptr, doc.WriteConfigStrings, [&] {
        actions::ActionTable table;
        actions::readActionsFromDevice(link, table, prompter);
        std::vector<lirc::T6ByteArray> codes;
        for (const auto& a : table.OnOffActions) codes.push_back(a.Code);
        return codes;
    }, data);
    // Any check other than Ok is reported through the prompter and yields no data, so callers stop
    // before writing.
    if (check == device::WriteCheck::Ok) return data;
    device::reportWriteCheck(prompter, check, false);
    return std::nullopt;
}

bool LircUiContext::readDeviceDataBeforeLearning() {
    auto data = writerData();
    if (!data) return false;
    dataBeforeLearning = std::move(data);
    return true;
}

int LircUiContext::extMessage(QWidget* parent, const std::string& text, const std::vector<std::string>& captions,
                              int escape) {
    if (ExtMessageDialog) return ExtMessageDialog(parent, text, captions);
    QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(text), QMessageBox::NoButton, parent);
    std::vector<QPushButton*> buttons;
    for (const auto& c : captions) buttons.push_back(box.addButton(QString::fromStdString(c), QMessageBox::ActionRole));
    // An index outside the captions, including the default -1, sets no escape button.
    if (escape >= 0 && static_cast<std::size_t>(escape) < buttons.size())
        box.setEscapeButton(buttons[static_cast<std::size_t>(escape)]);
    else
        box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    // The button clicked is matched against each added caption button. When no caption was
    // pressed, the result is -1.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace rivo::ui

namespace rivo::ui {

std::optional<std::size_t> LircUiContext::askRemote(QWidget* parent, const std::vector<std::string>& names) {
    if (chooseRemote) return chooseRemote(parent, names);
    QStringList items;
    for (const auto& n : names) items << QString::fromStdString(n);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8(lirc::texts::kChooseRemoteTitle));
    dialog.setLabelText(QString::fromUtf8(lirc::texts::kChooseRemote));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText("OK");
    dialog.setCancelButtonText("Abbrechen");
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The index is found by the chosen text, so with duplicate remote names the first one with
    // that name is returned.
    auto at = items.indexOf(dialog.textValue());
    if (at < 0) return std::nullopt;
    return static_cast<std::size_t>(at);
}

}  // namespace rivo::ui
