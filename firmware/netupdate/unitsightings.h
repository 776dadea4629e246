#pragma once
// Where units were last seen on the network, by unique id: discovery reports
// every unit it finds here, so that whoever waits for a unit (after its
// update it may come back on another address, given by DHCP) hears of it.
// GUI thread only.

#include <QByteArray>
#include <QObject>
#include <QString>

class UnitSightings : public QObject {
    Q_OBJECT
public:
    static UnitSightings &instance();

    void report(const QByteArray &uniqueId, const QString &address);

signals:
    void seen(const QByteArray &uniqueId, const QString &address);
};
