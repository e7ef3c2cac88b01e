#pragma once
// Screenshots of windows for scripts/screenshots.sh, with the check that no
// single-line text is cut off.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QtTest>

namespace rivo::test {

// Names of the visible single-line texts narrower than they need.
inline QStringList clipped(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        auto* label = qobject_cast<QLabel*>(w);
        const bool text = (label && !label->wordWrap() && !label->text().isEmpty()) ||
                          (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractButton*>(w)->text().isEmpty());
        if (text && w->width() < w->minimumSizeHint().width()) out << w->objectName();
    }
    return out;
}

inline void shoot(QWidget* window, const QString& name) {
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("RIVO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) window->grab().save(dir + "/" + name + ".png");
    QVERIFY2(clipped(window).isEmpty(), qPrintable(name + ": " + clipped(window).join(", ")));
}

}  // namespace rivo::test
