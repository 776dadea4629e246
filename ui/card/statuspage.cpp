/*
 * Lets a style sheet paint the page's background, which a QWidget subclass needs
 * WA_StyledBackground for.
 */
#include "statuspage.h"

StatusPage::StatusPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productCardBottom"));
    setAttribute(Qt::WA_StyledBackground, true);
}
