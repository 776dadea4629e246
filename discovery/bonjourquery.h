/*
 * A successful query() leaves the browser open, so one call can lead to several queried() signals
 * as the record changes.
 */
#pragma once
// Reads the TXT record of one service instance.

#include "bonjourdevice.h"
#include "bonjourobject.h"

#include <avahi-client/lookup.h>

class BonjourQuery : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourQuery(QObject *parent = nullptr);

    bool query(const BonjourDevice &device);

signals:
    void error(BonjourDevice device, DNSServiceErrorType error);
    // A removed record is signalled like a new one, and data is empty when the library passed no
    // record data.
    void queried(BonjourDevice device, QByteArray data);

private:
    void operationLost(DNSServiceErrorType error) override;
    static void reply(AvahiRecordBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *,
                      uint16_t, uint16_t, const void *rdata, size_t size, AvahiLookupResultFlags, void *context);
    BonjourDevice device;
};
