#pragma once
// "Info": program name, version and build, and the local release notes.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TF_Info;
}
namespace rivo::util {
class Prompter;
}

namespace rivo::ui {

class TFChangeLog;

class TF_Info : public QDialog {
    Q_OBJECT
public:
    // `findReleaseNotes` gives the path of "changelog.txt" among the
    // program's data files, or nothing when there is none.
    TF_Info(util::Prompter& prompter, std::function<std::optional<std::string>()> findReleaseNotes,
            QWidget* parent = nullptr);
    ~TF_Info() override;
    void open() override { exec(); }

    TFChangeLog& changeLog() { return *changeLog_; }
    void Button2Click();

private:
    std::unique_ptr<Ui::TF_Info> ui_;
    util::Prompter& prompter_;
    std::function<std::optional<std::string>()> findReleaseNotes_;
    TFChangeLog* changeLog_;
};

}  // namespace rivo::ui
