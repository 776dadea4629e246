#pragma once
// What an emulated unit advertises about itself over DNS-SD, and the TXT
// record built from it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

struct UnitServiceInfo {
    QString instanceName; // the unit's name
    QString hostName;     // without ".local"
    QHostAddress address; // the unit's own IPv4 address
    uint16_t port = 9990; // control protocol port
    // TXT pairs in the order they are written.
    QList<QPair<QString, QString>> txt;

    void setTxt(const QString &key, const QString &value);
    // TXT RDATA: one length-prefixed "key=value" string per pair; pairs whose
    // string would not fit in 255 bytes are cut to fit.
    QByteArray txtRecord() const;

    // The standard TXT pairs of a unit model.
    static UnitServiceInfo forUnit(const QString &name, bool fourInputs, bool smartPanel, const QString &uniqueId,
                                   const QString &internalVersion, const QString &releaseVersion);
};
