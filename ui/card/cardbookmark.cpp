/*
 * Shows a centred title on a white strip 22 pixels high and reports that title back.
 */
#include "cardbookmark.h"

#include "palette.h"
#include "styledlabel.h"

CardBookmark::CardBookmark(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new StyledLabel(title, Regular13, Palette::Grey71, this))
{
    setFixedHeight(22);
    setMinimumWidth(620);
    // Without this a QWidget subclass does not paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget { background: white; }"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedSize(620, 16);
    m_title->move(0, 4);
    setAccessibleName(title);
}

QString CardBookmark::title() const
{
    return m_title->text();
}
