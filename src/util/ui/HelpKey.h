#pragma once
// F1 in a window opens the help topic of the focused control, else of the
// nearest parent that names one, up to the window itself. Topics are the
// "helpTopic" property of a control or window (set in its .ui file or by its
// constructor).
#include <functional>

class QKeyEvent;
class QWidget;

namespace rivo::ui {

// True when the key was F1 and a topic was opened.
bool openHelpOnF1(QWidget* window, QKeyEvent* key, const std::function<void(int)>& openHelp);

}  // namespace rivo::ui
