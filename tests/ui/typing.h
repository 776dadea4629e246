#pragma once
// Types text key by key as a keyboard does, any character included (QTest's
// own key clicks take only ASCII).

#include <QtTest>

namespace Typing {

inline void type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80 && c.isPrint())
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace Typing
