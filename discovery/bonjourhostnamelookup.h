/*
 * Ties one running address query to a key of the caller's choice; answers carry that key, while
 * errors carry the host name.
 */
#pragma once
// Looks up the IPv4 address of one host name.

#include "bonjourobject.h"

#include <avahi-client/lookup.h>

#include <QString>

class BonjourHostnameLookup : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourHostnameLookup(QObject *parent = nullptr);

    // False when a lookup is already running or cannot be started; error() is not emitted in that
    // case.
    bool lookup(const QString &keyName, const QString &hostname);

signals:
    void error(QString hostname, DNSServiceErrorType error);
    void lookedUp(QString keyName, QString address);

private:
    void operationLost(DNSServiceErrorType error) override;
    static void reply(AvahiRecordBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *,
                      uint16_t, uint16_t type, const void *rdata, size_t size, AvahiLookupResultFlags, void *context);
    QString keyName;
    QString hostname;
};
