#pragma once
// Browses for one DNS-SD service type; every reply becomes found() or lost(),
// a failure error().

#include "bonjourdevice.h"
#include "bonjourobject.h"

#include <avahi-client/lookup.h>

class BonjourBrowser : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourBrowser(QObject *parent = nullptr);

    bool browse(const QByteArray &registeredType);

signals:
    void found(BonjourDevice device);
    void lost(BonjourDevice device);
    // Browsing failed (the daemon went away, or refused it): nothing more is
    // found until browse() is called again.
    void error(DNSServiceErrorType error);

private:
    static void reply(AvahiServiceBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                      const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *context);
    void operationLost(DNSServiceErrorType error) override;
};
