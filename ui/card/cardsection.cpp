/*
 * Places a title at a fixed spot in a strip of the given height.
 */
#include "cardsection.h"

#include "palette.h"
#include "styledlabel.h"

CardSection::CardSection(const QString &title, int height, QWidget *parent)
    : QWidget(parent)
    , m_title(new StyledLabel(title, Semibold13, Palette::Grey71, this))
{
    setFixedHeight(height);
    setMinimumWidth(620);
    // No layout manages the label, so it is sized to its text here.
    m_title->adjustSize();
    m_title->move(30, 11);
    setAccessibleName(title);
}

QString CardSection::title() const
{
    return m_title->text();
}
