#include "addbyipaddresscontroller.h"

#include "addbyipaddresswidget.h"
#include "bonjourinfoquery.h"
#include "unicastaddress.h"

#include <QStringList>

AddByIpAddressController::AddByIpAddressController(QObject *parent) : QObject(parent), m_parent(parent) {}

AddByIpAddressController::~AddByIpAddressController()
{
    releaseQuery();
}

void AddByIpAddressController::setWidget(AddByIpAddressWidget *widget)
{
    m_widget = widget;
    connect(widget, &AddByIpAddressWidget::addDevice, this, &AddByIpAddressController::onAdd);
    connect(widget, &AddByIpAddressWidget::closePressed, this, &AddByIpAddressController::cleanUp);
    widget->setState(AddByIpAddressWidget::Entry);
}

BonjourInfoQuery *AddByIpAddressController::newQuery()
{
    auto *query = new BonjourInfoQuery;
    connect(query, &BonjourInfoQuery::bonjourInfoQueryReceived, this,
            &AddByIpAddressController::onBonjourInfoQueryReceived);
    return query;
}

void AddByIpAddressController::onAdd()
{
    if (!m_widget)
        return;
    m_widget->setState(AddByIpAddressWidget::Searching);
    releaseQuery();
    QHostAddress address;
    // Dotted decimal only ("010" is ten, not eight), and one host: nothing is
    // sent to 0.0.0.0, a broadcast or a multicast address.
    if (!UnicastAddress::parse(m_widget->ipAddressText(), &address, nullptr)) {
        m_widget->setState(AddByIpAddressWidget::BadAddress);
        return;
    }
    m_query = newQuery();
    if (!m_query->queryAt(address)) {
        // The address cannot be asked at all (no route from this computer);
        // retrying would only fail again.
        releaseQuery();
        m_widget->setState(AddByIpAddressWidget::Unreachable);
    }
}

void AddByIpAddressController::addAddress(const QHostAddress &address)
{
    // Start-up searches live beside the dialog's and end with their reply.
    BonjourInfoQuery *query = newQuery();
    query->setParent(this);
    query->setProperty("startupAddress", address.toString());
    const QString reason = UnicastAddress::refusal(address);
    if (!reason.isEmpty()) {
        emit startupAddressFailed(reason);
        query->deleteLater();
        return;
    }
    if (!query->queryAt(address)) {
        emit startupAddressFailed(tr("%1 cannot be asked for a Tessary.").arg(address.toString()));
        query->deleteLater();
    }
}

void AddByIpAddressController::onBonjourInfoQueryReceived(bool ok)
{
    auto *query = qobject_cast<BonjourInfoQuery *>(sender());
    if (!query)
        return;
    const QVariant startup = query->property("startupAddress");
    if (startup.isValid()) {
        if (ok) {
            m_declined = false;
            emit deviceAddedByIP(query->info());
            if (m_declined)
                emit startupAddressFailed(
                    tr("The device at %1 answered, but it is not a Tessary.").arg(startup.toString()));
            m_declined = false;
        } else {
            emit startupAddressFailed(tr("No Tessary found at %1").arg(startup.toString()));
        }
        // Only the first report of a start-up search counts.
        disconnect(query, nullptr, this, nullptr);
        query->deleteLater();
        return;
    }
    // A report of a query already released (a second reply in the same batch
    // of datagrams, say) is ignored.
    if (query != m_query)
        return;
    if (!ok) {
        if (m_widget)
            m_widget->setState(AddByIpAddressWidget::NotFound);
        return;
    }
    m_declined = false;
    const BonjourInfo info = query->info();
    emit deviceAddedByIP(info);
    if (!m_widget)
        return;
    if (m_declined) {
        m_declined = false;
        m_widget->setState(AddByIpAddressWidget::NotRecognised);
    } else {
        m_widget->setState(AddByIpAddressWidget::Found);
    }
}

void AddByIpAddressController::cleanUp()
{
    releaseQuery();
}

void AddByIpAddressController::releaseQuery()
{
    if (m_query) {
        disconnect(m_query, nullptr, this, nullptr);
        m_query->deleteLater();
    }
    m_query = nullptr;
}
