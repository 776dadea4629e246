/*
 * Places the menu button and the SecretButton at fixed positions in a corner of fixed size and
 * passes their clicks on as its own signals, so that callers connect to the region alone.
 */
#include "footerleftregion.h"

#include "flatimagebutton.h"
#include "secretbutton.h"

FooterLeftRegion::FooterLeftRegion(QWidget *parent)
    : QFrame(parent)
    , m_menuButton(new FlatImageButton(QStringLiteral(":/Cross"), this))
    , m_secretButton(new SecretButton(this))
{
    setFixedSize(110, 64);
    m_menuButton->setHoverPixmap(QStringLiteral(":/Cross_Hover"));
    m_menuButton->move(40, 0);
    m_menuButton->setAccessibleName(tr("Find a Tessary"));
    m_menuButton->setToolTip(tr("Find a Tessary by its IP address"));
    // StrongFocus lets Tab reach the button as well as a click.
    m_menuButton->setFocusPolicy(Qt::StrongFocus);
    m_secretButton->move(0, 44);
    connect(m_menuButton, &FlatImageButton::clicked, this, &FooterLeftRegion::menuButtonClicked);
    connect(m_secretButton, &SecretButton::secretClick, this, &FooterLeftRegion::easterEggClicked);
}
