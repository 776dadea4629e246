/*
 * Fills the gallery's view of a network unit from its DNS-SD information and opens connections
 * from the same stored copy.
 */
#include "visiblebonjourtessary.h"

#include "bonjourtxtkeys.h"
#include "functionaldescription.h"
#include "tessarybonjourconnection.h"

VisibleBonjourTessary::VisibleBonjourTessary(const BonjourInfo &info) : m_info(info)
{
    // setModel calls hasSmartPanel, which reads m_info, so m_info has to be initialised before
    // this line.
    setModel(Patchora::modelIdForName(m_info.deviceName().toUtf8()));
    m_uniqueId = m_info.txtValue(QLatin1String(BonjourTxt::UniqueIdKey)).toUtf8();
    m_name = m_info.serviceName();
    m_internalVersion = m_info.internalVersion();
    m_releaseVersion = m_info.releaseVersion();
}

TessaryConnection *VisibleBonjourTessary::createConnection()
{
    auto *connection = new TessaryBonjourConnection(this);
    connection->startResolve(m_info);
    return connection;
}

void VisibleBonjourTessary::refreshVersion()
{
    m_releaseVersion = m_info.releaseVersion();
}

bool VisibleBonjourTessary::hasSmartPanel() const
{
    return m_info.txtValue(QLatin1String(BonjourTxt::SmartPanelKey)) == QLatin1String(BonjourTxt::SmartPanelYes);
}

bool VisibleBonjourTessary::matches(const BonjourInfo &info) const
{
    // The service name alone decides, so a unit announced again with other details still matches.
    return info.device.serviceName == m_info.device.serviceName;
}
