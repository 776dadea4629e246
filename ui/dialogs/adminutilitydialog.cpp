#include "adminutilitydialog.h"

#include "overlaycover.h"
#include "palette.h"

#include <QEvent>

AdminUtilityDialog::AdminUtilityDialog(QWidget *parent) : QFrame(parent), m_frame(new QFrame(this))
{
    setObjectName(QStringLiteral("adminUtilityDialogBackground"));
    setStyleSheet(QStringLiteral("#adminUtilityDialogBackground { background: %1; }")
                      .arg(Palette::rgbaString(Palette::Grey23, 150)));
    m_frame->setObjectName(QStringLiteral("adminUtilityDialogFrame"));
    m_frame->setStyleSheet(QStringLiteral("QFrame#adminUtilityDialogFrame { border: none; border-radius: %1; "
                                          "background-color: %2; }")
                               .arg(10)
                               .arg(QStringLiteral("white")));
    // While shown, what lies under it takes no keys and is hidden from screen readers.
    new OverlayCover(this);
    if (parent) {
        // The parent tells when it joins another window; the window tells its resizes.
        parent->installEventFilter(this);
        if (parent->window() != parent)
            parent->window()->installEventFilter(this);
    }
}

void AdminUtilityDialog::layoutOverlay()
{
    m_frame->adjustSize();
    const QWidget *top = window();
    // A dialog given a child of the window (a card, say) still covers the whole window.
    if (parentWidget() && parentWidget() != top)
        move(parentWidget()->mapFrom(top, QPoint(0, 0)));
    setFixedSize(top->size());
    m_frame->move((top->width() - m_frame->width()) / 2, (top->height() - m_frame->height()) / 2);
}

bool AdminUtilityDialog::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *parent = parentWidget();
    if (parent && watched == parent && event->type() == QEvent::ParentChange) {
        parent->window()->installEventFilter(this);
        layoutOverlay();
    } else if (parent
               && ((watched == parent->window() && event->type() == QEvent::Resize)
                   || (watched == parent && parent != parent->window() && event->type() == QEvent::Move))) {
        layoutOverlay();
    }
    return QFrame::eventFilter(watched, event);
}
