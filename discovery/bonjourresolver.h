/*
 * Each object runs one resolve operation at a time; resolve() starts it, and the outcome arrives
 * later through resolved() or error().
 */
#pragma once
// Resolves one service instance to its host name and port.

#include "bonjourdevice.h"
#include "bonjourobject.h"

#include <avahi-client/lookup.h>

#include <QString>

class BonjourResolver : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourResolver(QObject *parent = nullptr);

    // False means nothing was started: an operation is already open, there is no client, or Avahi
    // refused the resolver.
    bool resolve(const BonjourDevice &device);

signals:
    void error(BonjourDevice device, DNSServiceErrorType error);
    // The host is in absolute form, with its closing dot.
    void resolved(BonjourDevice device, QString host, uint16_t port);

private:
    void operationLost(DNSServiceErrorType error) override;
    static void reply(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                      const char *, const char *, const char *, const char *hostName, const AvahiAddress *,
                      uint16_t port, AvahiStringList *, AvahiLookupResultFlags, void *context);
    BonjourDevice device;
};
