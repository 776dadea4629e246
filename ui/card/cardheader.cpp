/*
 * Shows a unit's name, model, connection badge and picture at fixed places in a 620 by 106 strip.
 * The constructor sets up what does not depend on the unit and then calls setDevice, which fills
 * in the rest and can be called again for a changed unit.
 */
#include "cardheader.h"

#include "elidedlabel.h"
#include "fontstyle.h"
#include "palette.h"
#include "pixmaps.h"
#include "secretbutton.h"
#include "visibledevice.h"

using namespace Palette;

CardHeader::CardHeader(VisibleDevice *device, QWidget *parent)
    : QWidget(parent)
    , m_name(new ElidedLabel(QString(), fontForStyle(Light30), Orange, this))
    , m_model(new ElidedLabel(QString(), fontForStyle(Regular15), Grey71, this))
    , m_badge(new QLabel(this))
    , m_picture(new QLabel(this))
    , m_secret(new SecretButton(this))
{
    setObjectName(QStringLiteral("productCardTop"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedSize(620, 106);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_name->setFixedSize(328, 44);
    m_name->move(30, 25);
    m_model->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_model->setFixedHeight(m_model->fontMetrics().height() + 2);
    m_model->move(30, 66);
    m_badge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_picture->move(390, 25);
    m_secret->setFixedSize(20, 20);
    m_secret->move(600, 0);
    connect(m_secret, &SecretButton::secretClick, this, &CardHeader::showEasterEgg);
    setDevice(device);
}

void CardHeader::setDevice(VisibleDevice *device)
{
    // Without a unit the labels keep what they last showed.
    if (!device)
        return;
    m_name->setText(device->name());
    m_name->setAccessibleName(device->name());
    m_model->setText(device->modelName());
    const QPixmap picture = device->thumbnail();
    m_picture->setPixmap(picture);
    m_picture->setFixedSize(Pixmaps::logicalSize(picture));
    m_picture->setAccessibleName(device->modelName());

    const QPixmap badge = device->cardBadge();
    if (badge.isNull()) {
        m_badge->hide();
        // With no badge the model may use the full 328 pixels, the same as the name.
        m_model->setFixedWidth(328);
        return;
    }
    const int badgeWidth = Pixmaps::logicalSize(badge).width();
    m_badge->setPixmap(badge);
    // The 10 extra pixels become a gap before the badge, which is aligned right.
    m_badge->setFixedSize(badgeWidth + 10, Pixmaps::logicalSize(badge).height());
    // With a badge 40 wide, the model gets its text width but at most 278; the badge label of 50
    // then ends at 30 + 278 + 50 = 358 at the furthest, level with the name's right edge.
    m_model->setFixedWidth(qMin(318 - badgeWidth, m_model->fontMetrics().horizontalAdvance(m_model->text())));
    m_badge->move(m_model->width() + 30, 68);
    m_badge->show();
}
