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

private:
    BonjourInfo m_info;
};
