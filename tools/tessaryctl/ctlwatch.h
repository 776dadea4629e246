#pragma once
// tessaryctl watch: one line for each change a unit reports, whoever made it,
// until interrupted; the link is kept, and said to be lost and back.

#include "ctlcommands.h"

#include <QMap>
#include <QObject>
#include <QTimer>
#include <memory>

class TessaryNetworkConnection;

class WatchedUnit : public QObject {
    Q_OBJECT
public:
    WatchedUnit(const UnitAddress &unit, bool json, QObject *parent = nullptr);
    ~WatchedUnit() override;
    void start();

public slots:
    // Any change the connection announces; the comparison runs once the block is in.
    void onChanged();

private:
    QMap<QString, QString> snapshot() const;
    void compare();
    void print(const QString &key, const QString &value);

    UnitAddress m_unit;
    bool m_json;
    std::unique_ptr<TessaryNetworkConnection> m_connection;
    QTimer m_settle;
    QMap<QString, QString> m_last;
    bool m_present = false;
    bool m_everPresent = false;
    bool m_reported = false;
    bool m_tried = false;
};

// Runs until the process is interrupted.
CtlResult runWatch(const QList<UnitAddress> &units, bool json);
