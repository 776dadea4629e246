#pragma once

#include "bonjourinfo.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

class AddByIpAddressWidget;
class BonjourInfoQuery;

// Runs one search for a typed address on behalf of the "Find a Tessary"
// dialog, and the searches for the addresses given at start-up.
class AddByIpAddressController : public QObject {
    Q_OBJECT
public:
    explicit AddByIpAddressController(QObject *parent);
    ~AddByIpAddressController() override;

    void setWidget(AddByIpAddressWidget *widget);

    // Asks an address given on the command line, without the dialog; the
    // result arrives as deviceAddedByIP or startupAddressFailed.
    void addAddress(const QHostAddress &address);

    // Called by the receiver of deviceAddedByIP, during the signal, when no
    // family takes the record: the dialog then says so instead of closing.
    void declineRecord() { m_declined = true; }

    BonjourInfoQuery *currentQuery() const { return m_query; }

signals:
    void deviceAddedByIP(const BonjourInfo &info);
    // A start-up address whose search ended without a unit, as a sentence.
    void startupAddressFailed(const QString &sentence);

public slots:
    void onAdd();
    void cleanUp();
    void onBonjourInfoQueryReceived(bool ok);

private:
    void releaseQuery();
    BonjourInfoQuery *newQuery();

    QObject *m_parent;
    QPointer<AddByIpAddressWidget> m_widget;
    BonjourInfoQuery *m_query = nullptr;
    bool m_declined = false;
};
