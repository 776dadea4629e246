#pragma once
// Publishes one emulated unit's "_corvantide._tcp" service through the DNS-SD
// daemon, keeps its TXT record current and withdraws it when destroyed.

#include "unitserviceinfo.h"

#include <QByteArray>
#include <QObject>

struct AvahiEntryGroup;
class UnitServiceRegistrar;

// One entry group on the emulator's shared daemon connection
// (UnitServiceRegistrar), apart from the program's own discovery engine. A
// name taken on the network is replaced by the daemon's next alternative.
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
    friend class UnitServiceRegistrar;
    // From the registrar, as the daemon connection changes state.
    void clientRunning();
    void clientSuspended();
    void clientFailed(int error);

    void publish();
    void takeAlternativeName();
    void fail(int error);
    static void groupState(AvahiEntryGroup *group, int state, void *userdata);

    UnitServiceRegistrar *m_registrar = nullptr;
    AvahiEntryGroup *m_group = nullptr;
    QByteArray m_name;
    QByteArray m_txt;
    uint16_t m_port = 0;
    QString m_registeredName;
};
