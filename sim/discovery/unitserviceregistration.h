#pragma once
// Publishes one emulated unit's "_corvantide._tcp" service through the DNS-SD
// daemon, keeps its TXT record current and withdraws it when destroyed.

#include "unitserviceinfo.h"

#include <QObject>
#include <dns_sd.h>

class QSocketNotifier;

// The emulator registers through the dns_sd.h interface of the system's
// DNS-SD daemon, apart from the program's own discovery engine.
class UnitServiceRegistration : public QObject {
    Q_OBJECT
public:
    explicit UnitServiceRegistration(QObject *parent = nullptr);
    ~UnitServiceRegistration() override;

    // Starts the registration; false when the daemon cannot be reached.
    bool registerService(const UnitServiceInfo &service);
    // Replaces the TXT record of the running registration.
    bool updateTxt(const UnitServiceInfo &service);

    QString registeredName() const { return m_registeredName; }

signals:
    void registered(QString name);
    void registrationFailed(int error);

private:
    static void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char *name,
                                        const char *regtype, const char *domain, void *context);

    void readReplies();

    DNSServiceRef m_ref = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QString m_registeredName;
};
