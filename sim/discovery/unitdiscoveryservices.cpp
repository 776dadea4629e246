/*
 * Attaches discovery to an emulated unit as services that the unit starts and stops. Both services
 * build their advertised data through one function when they start, so the direct DNS reply and
 * the DNS-SD registration draw on the same options and state. A failure to listen or register is
 * logged and does not stop the unit from starting. Whatever a service holds open lives in an
 * object that is created in start and destroyed in stop.
 */
#include "unitdiscoveryservices.h"

#include "dnswire.h"
#include "functionaldescription.h"
#include "simlog.h"
#include "simunit.h"
#include "unitdnsresponder.h"
#include "unitserviceregistration.h"

#include <memory>

namespace Sim {

namespace {

constexpr char KeyRegister[] = "register";
constexpr char KeySmartPanel[] = "smart-panel";
constexpr char KeyInternalVersion[] = "internal-version";
constexpr char KeyReleaseVersion[] = "release-version";
constexpr char KeyHost[] = "host";

void logFor(SimUnit &unit, const QString &text)
{
    logLine(QString("[%1] %2").arg(unit.displayName(), text));
}

class ResponderService : public UnitService {
public:
    bool start(SimUnit &unit, QString *) override
    {
        // A fresh responder is made on each start and given its data before it listens, so it has
        // an answer ready for the first query. The data is a snapshot: a friendly name changed
        // later is not picked up from here.
        m_responder = std::make_unique<UnitDnsResponder>();
        m_responder->setService(serviceInfoFor(unit));
        // Not fatal: the control port works without it, the log says why.
        if (m_responder->listen(unit.address(), DnsWire::Port))
            logFor(unit, QString("answering direct DNS queries on %1 port 5353").arg(unit.address().toString()));
        else
            logFor(unit, QString("not answering direct DNS queries: port 5353 of %1: %2")
                             .arg(unit.address().toString(), m_responder->errorString()));
        return true;
    }
    void stop() override { m_responder.reset(); }

private:
    std::unique_ptr<UnitDnsResponder> m_responder;
};

class RegistrationService : public UnitService {
public:
    bool start(SimUnit &unit, QString *) override
    {
        m_registration = std::make_unique<UnitServiceRegistration>();
        const UnitServiceInfo info = serviceInfoFor(unit);
        // The registration is also the context object, so the connections end when stop destroys
        // it. The lambdas hold the unit by reference, which means the unit must outlive the
        // registration.
        QObject::connect(m_registration.get(), &UnitServiceRegistration::registered, m_registration.get(),
                         [&unit](const QString &name) { logFor(unit, QString("registered as \"%1\"").arg(name)); });
        QObject::connect(m_registration.get(), &UnitServiceRegistration::registrationFailed, m_registration.get(),
                         [&unit](int error) {
                             logFor(unit, QString("the DNS-SD daemon refused the registration (error %1)").arg(error));
                         });
        // Called after the connections are made, so an outcome signalled during the call is not
        // missed. A false result means no daemon was reached; a refusal by the daemon arrives
        // through registrationFailed.
        if (!m_registration->registerService(info))
            logFor(unit, QStringLiteral("cannot register with DNS-SD: no DNS-SD daemon is reachable"));
        // Reports success even without a daemon, since the unit can still be reached by its
        // address.
        return true;
    }
    // Destroying the registration withdraws the service.
    void stop() override { m_registration.reset(); }

private:
    std::unique_ptr<UnitServiceRegistration> m_registration;
};

} // namespace

void registerDiscoveryServiceKeys()
{
    registerServiceKey(KeyRegister, false);
    registerServiceKey(KeySmartPanel);
    registerServiceKey(KeyInternalVersion);
    registerServiceKey(KeyReleaseVersion);
    registerServiceKey(KeyHost);
}

UnitServiceInfo serviceInfoFor(SimUnit &unit)
{
    const UnitOptions &options = unit.options();
    const QMap<QString, QString> &keys = options.serviceKeys;
    bool smartPanel = false;
    // A missing key quietly means no smart panel; the log line is for a key whose value cannot be
    // parsed.
    if (keys.contains(KeySmartPanel) && !parseBool(keys.value(KeySmartPanel), smartPanel))
        logFor(unit, QStringLiteral("smart-panel=%1 is not yes or no; taken as no").arg(keys.value(KeySmartPanel)));
    const UnitFirmware &firmware = unit.firmware();
    // The name and the unique id come from the unit's current state, while the 4-input test uses
    // the configured option.
    UnitServiceInfo info = UnitServiceInfo::forUnit(QString::fromUtf8(unit.state().friendlyName()), options.inputs == 4,
                                                    smartPanel, QString::fromUtf8(unit.state().uniqueId()),
                                                    firmware.internalVersions, firmware.releaseVersion);
    info.address = unit.address();
    info.port = unit.port();
    info.hostName = keys.value(KeyHost, QString("tessary-%1").arg(unit.address().toString().replace('.', '-')));
    return info;
}

void addDiscoveryServices(SimUnit &unit, bool registerService)
{
    // Ownership of the services passes to the unit. The responder is added in either case, as it
    // needs no DNS-SD daemon.
    unit.addService(std::make_unique<ResponderService>());
    if (registerService)
        unit.addService(std::make_unique<RegistrationService>());
}

QString discoveryUsageText()
{
    // Has to be kept in step with the keys registered above, as nothing ties this text to them.
    return QStringLiteral("\n"
                          "Discovery (each unit answers direct DNS queries on port 5353 of its address):\n"
                          "  --register            also publish every unit as \"_corvantide._tcp\" with the\n"
                          "                        DNS-SD daemon (register=false in one --unit leaves it out);\n"
                          "                        withdrawn on exit. The daemon advertises its own host and\n"
                          "                        address, so resolving leads to this machine, not 127.0.0.N\n"
                          "  smart-panel=yes       unit key: a 4-input unit with a smart panel fitted\n"
                          "  internal-version=V  release-version=V   unit keys: the advertised versions\n"
                          "  host=NAME             unit key: the host name in the direct reply\n");
}

} // namespace Sim
