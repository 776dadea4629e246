#include "tessarysettingstab.h"

#include "pixmaps.h"
#include "tessaryconnection.h"
#include "visibledevice.h"

#include <QLabel>

TessarySettingsTab::TessarySettingsTab(TessaryConnection *connection, QWidget *parent)
    : SettingsTab(parent)
    , m_connection(connection)
{
}

QString TessarySettingsTab::accessHintText(int mask, const QString &suffix)
{
    QString text;
    if (mask & TessaryConnection::UsbAccess) {
        text = tr("Connect using USB ");
        if (mask & TessaryConnection::FrontPanelAccess)
            text += tr("or use the front panel ");
    } else if (mask & TessaryConnection::NetworkAccess) {
        text = tr("Disconnect USB and use the network connection ");
        if (mask & TessaryConnection::FrontPanelAccess)
            text += tr("or the front panel ");
    } else if (mask & TessaryConnection::FrontPanelAccess) {
        text = tr("Use the front panel ");
    }
    return text + suffix;
}

QLabel *TessarySettingsTab::addAccessHint(int mask, const QString &suffix)
{
    QList<QPixmap> icons;
    if (mask & TessaryConnection::UsbAccess)
        icons << Pixmaps::load(QStringLiteral(":/Warning_USB"));
    if (mask & TessaryConnection::NetworkAccess)
        icons << Pixmaps::load(QStringLiteral(":/Warning_Network"));
    if (mask & TessaryConnection::FrontPanelAccess)
        icons << Pixmaps::load(QStringLiteral(":/Warning_Panel"));
    return addTextRow(accessHintText(mask, suffix), icons, false);
}
