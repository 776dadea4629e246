/*
 * Frames a MainWindowDialogWidget as an overlay with a title band and a rule above it. The
 * constructor also shows and raises the dialog, so making one is enough to open it. Escape goes to
 * the content's onClosePressed(), which leaves the closing to the content, and Tab moves stay
 * among the dialog's own controls.
 */
#include "mainwindowdialog.h"

#include "fontstyle.h"
#include "mainwindowdialogwidget.h"
#include "palette.h"
#include "styledlabel.h"
#include "tightvboxlayout.h"

#include <QApplication>
#include <QKeyEvent>

MainWindowDialog::MainWindowDialog(const QString &title, MainWindowDialogWidget *content, QWidget *window)
    : AdminUtilityDialog(window)
    , m_title(new StyledLabel(title, Regular15, Palette::Grey71, frame()))
    , m_content(content)
{
    frame()->setMinimumSize(390, 120);
    auto *layout = new TightVBoxLayout(frame());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(40);
    m_title->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; border-top-right-radius: %2; "
                                          "border-top-left-radius: %2; }")
                               .arg(Palette::hexString(Palette::Grey241), QStringLiteral("10")));
    layout->addWidget(m_title);
    // The dark rule of the cards: one pixel of Grey208.
    auto *separator = new QWidget(frame());
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("QWidget { background: %1; }").arg(Palette::hexString(Palette::Grey208)));
    layout->addWidget(separator);
    // From here on the content would be destroyed with the frame, so an owner who wants to keep it
    // must take it out before the dialog goes.
    content->setParent(frame());
    layout->addWidget(content);
    // setParent() hides a widget, so the content has to be shown again.
    content->show();
    layout->addStretch();
    layout->addSpacing(10);
    layoutOverlay();
    show();
    raise();
    // The keyboard starts on the dialog's first control (the address field).
    focusNextPrevChild(true);
}

void MainWindowDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is the keyboard's Cancel.
    if (event->key() == Qt::Key_Escape) {
        m_content->onClosePressed();
        return;
    }
    AdminUtilityDialog::keyPressEvent(event);
}

bool MainWindowDialog::focusNextPrevChild(bool next)
{
    QWidget *current = QApplication::focusWidget();
    // With the focus outside the dialog, or nowhere, the search starts from the dialog itself.
    if (!current || !isAncestorOf(current))
        current = this;
    QWidget *candidate = current;
    // The focus chain of the window is finite; one lap is enough.
    for (int steps = 0; steps < 10000; ++steps) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == current)
            break;
        // The chain runs through the whole window, so widgets outside the dialog are passed over
        // here, as are those hidden, disabled or not reached by Tab.
        if (isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // With no other control to go to, the focus stays where it is and the key still counts as
    // handled.
    return true;
}
