#pragma once
// Reads the TXT record of one service instance: once (query), or for as long
// as the object lives (watch), each record the daemon learns delivered as it
// comes.

#include "bonjourdevice.h"
#include "bonjourobject.h"

#include <avahi-client/lookup.h>

class BonjourQuery : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourQuery(QObject *parent = nullptr);

    // Every record that appears is delivered (one going away is not); the
    // caller ends the query after the first.
    bool query(const BonjourDevice &device);
    // Stays open: the record now, then every new record the unit announces
    // (the daemon keeps its cache of it fresh); the newest one stands until
    // the service itself is lost.
    bool watch(const BonjourDevice &device);

signals:
    void error(BonjourDevice device, DNSServiceErrorType error);
    // A removed record is signalled like a new one, and data is empty when the library passed no
    // record data.
    void queried(BonjourDevice device, QByteArray data);

private:
    bool open(const BonjourDevice &device, bool watching);
    void operationLost(DNSServiceErrorType error) override;
    static void reply(AvahiRecordBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *,
                      uint16_t, uint16_t, const void *rdata, size_t size, AvahiLookupResultFlags, void *context);
    BonjourDevice device;
    bool watching = false;
    bool delivered = false;   // a record has been handed on
    bool cacheListed = false; // the daemon has listed what its cache held
};
