#pragma once
// "Change-Log Viewer": a read-only text the caller fills (the local release
// notes, or a change log from the maker's server).
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TFChangeLog;
}

namespace rivo::ui {

class TFChangeLog : public QDialog {
    Q_OBJECT
public:
    explicit TFChangeLog(QWidget* parent = nullptr);
    ~TFChangeLog() override;

    void clear();
    void addLine(const QString& line);
    QString text() const;
    void open() override { exec(); }

private:
    std::unique_ptr<Ui::TFChangeLog> ui_;
};

}  // namespace rivo::ui
