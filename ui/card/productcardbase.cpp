/*
 * Covers a whole window with a translucent layer and centres a white body of fixed width on it.
 * The card is a child of the window that holds the given widget, and it watches that window's
 * events to follow its size.
 */
#include "productcardbase.h"

#include "overlaycover.h"
#include "palette.h"

#include <QEvent>

using namespace Palette;

ProductCardBase::ProductCardBase(QWidget *widget)
    : QFrame(widget ? widget->window() : nullptr)
    , m_window(widget ? widget->window() : nullptr)
    , m_body(new QFrame(this))
{
    setObjectName(QStringLiteral("productCardBackground"));
    m_body->setObjectName(QStringLiteral("productCardBody"));
    // Closing the card destroys it, so pointers to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QWidget { background: white; }#productCardBackground { background: %1; }"
                                 "#productCardBody { border-width: 10; border-radius: 10; }"
                                 "#productCardTop { border-width: 10; border-top-left-radius: 10; "
                                 "border-top-right-radius: 10; }"
                                 "#productCardBottom { border-width: 10; border-bottom-left-radius: 10; "
                                 "border-bottom-right-radius: 10; }"
                                 "QMenu:item:selected { background-color: %2; }")
                      .arg(rgbaString(Grey23, 150), hexString(Grey208)));
    // While shown, the window under it takes no keys and is hidden from screen readers.
    new OverlayCover(this);
    if (m_window)
        m_window->installEventFilter(this);
    // The filter reports later resizes only, so the first placement is made here.
    followWindow();
}

bool ProductCardBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        followWindow();
    // The resize is passed on, so the window still handles it.
    return QFrame::eventFilter(watched, event);
}

void ProductCardBase::followWindow()
{
    // A card made without a widget has no window to follow and is not placed.
    if (!m_window)
        return;
    const QSize size = m_window->size();
    setGeometry(0, 0, size.width(), size.height());
    // A window lower than the two margins gives a height of 0, not a negative one.
    m_body->setFixedSize(BodyWidth, qMax(0, size.height() - 2 * BodyMargin));
    m_body->move((size.width() - BodyWidth) / 2, BodyMargin);
}
