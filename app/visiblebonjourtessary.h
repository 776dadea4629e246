#pragma once
// A multi-view unit found on the network (by DNS-SD or by its typed address).

#include "bonjourinfo.h"
#include "visibletessary.h"

class VisibleBonjourTessary : public VisibleTessary {
public:
    explicit VisibleBonjourTessary(const BonjourInfo &info);

    QString internalVersion() const override { return m_internalVersion; }
    TessaryConnection *createConnection() override;
    void refreshVersion() override;
    bool hasSmartPanel() const override;
    bool matches(const BonjourInfo &info) const override;

    const BonjourInfo &bonjourInfo() const { return m_info; }
    // The address a unit found by DNS-SD resolved to, once it has been
    // looked up; empty before (a unit added by address has its own).
    QString resolvedAddress() const { return m_resolvedAddress; }
    void setResolvedAddress(const QString &address) { m_resolvedAddress = address; }

private:
    BonjourInfo m_info;
    QString m_resolvedAddress;
};
