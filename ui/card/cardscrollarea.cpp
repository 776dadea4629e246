/*
 * Scrolls a form with a thin bar laid over its right edge. The built-in vertical bar stays hidden
 * but still holds the range and position; the overlay bar is kept equal to it through signals in
 * both directions. adjustBar copies the range, places the overlay and decides whether it shows,
 * and runs whenever the range, the area or the content changes size.
 */
#include "cardscrollarea.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

namespace {
const char *const kBarStyle =
    "QScrollBar:vertical {\tborder: 0px; background: rgba(0, 0, 0, 0); margin: 0px; padding: 0px;}"
    "QScrollBar::handle:vertical {\tbackground: rgba(128, 128, 128, 128); margin: 0px; margin-top: 4px; "
    "margin-bottom: 4px;\twidth: 7px; min-height: 40px; border-radius: 3px;}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical, QScrollBar::add-page:vertical,"
    "QScrollBar::sub-page:vertical, QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {\theight: "
    "0px; width: 0px; border: 0px; background: none;}";
}

CardScrollArea::CardScrollArea(QWidget *parent) : QScrollArea(parent), m_bar(new QScrollBar(Qt::Vertical, this))
{
    setFrameShape(QFrame::NoFrame);
    // The fields take the focus, not the area; it scrolls to the focused one.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString style = QString::fromLatin1(kBarStyle);
    m_bar->setStyleSheet(style);
    verticalScrollBar()->setStyleSheet(style);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    // The two connections do not loop, because setValue emits valueChanged only when the value
    // differs.
    connect(m_bar, &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CardScrollArea::adjustBar);
}

bool CardScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's layout asking for an update means the content changed size.
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        adjustBar();
    // The base class must see these events as well, since it fits the content to the view.
    return QScrollArea::eventFilter(watched, event);
}

void CardScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    adjustBar();
}

void CardScrollArea::adjustBar()
{
    QWidget *content = widget();
    if (!content)
        return;
    // Applies pending layout changes now, so that the size hints read below are current.
    if (content->layout())
        content->layout()->activate();
    const QScrollBar *own = verticalScrollBar();
    // The range goes first, since setValue clamps to it.
    m_bar->setRange(own->minimum(), own->maximum());
    m_bar->setPageStep(own->pageStep());
    m_bar->setValue(own->value());
    // In an area 400 wide the bar covers 390 to 397, leaving 3 pixels free at the right.
    m_bar->setGeometry(width() - 10, 0, 7, height());
    const int contentHeight = qMax(content->minimumSizeHint().height(), content->sizeHint().height());
    m_bar->setVisible(viewport()->height() < contentHeight);
    // Keeps the bar above the viewport, which would otherwise cover it.
    m_bar->raise();
}
