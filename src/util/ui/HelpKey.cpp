/*
 * Finds the help topic for F1 by walking from the focused widget up its parents until a
 * "helpTopic" property is found.
 */
#include "util/ui/HelpKey.h"

#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace rivo::ui {

namespace {

int helpTopicWithin(const QWidget* widget) {
    // The walk stops at the window itself and never climbs into a parent window.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant topic = w->property("helpTopic");
        if (topic.isValid()) return topic.toInt();
    }
    return 0;
}

}  // namespace

bool openHelpOnF1(QWidget* window, QKeyEvent* key, const std::function<void(int)>& openHelp) {
    if (key->key() != Qt::Key_F1 || !openHelp) return false;
    QWidget* focus = window->focusWidget();
    const int topic = helpTopicWithin(focus && window->isAncestorOf(focus) ? focus : window);
    // A topic of 0 means none was found, so the key is left for others to handle.
    if (topic == 0) return false;
    openHelp(topic);
    return true;
}

}  // namespace rivo::ui
