#pragma once
// Typing into a line edit as a user does, characters outside ASCII included.

#include <QLineEdit>
#include <QtTest>

namespace KeyboardInput {

// Focuses the edit and types over whatever it holds.
inline void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, ch.toLatin1());
        else // a key of a keyboard layout that types it
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace KeyboardInput
