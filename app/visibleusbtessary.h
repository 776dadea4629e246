#pragma once
// A multi-view unit attached by USB: shown first under a placeholder name,
// then identified (ready flag, unique id, name) by the USB connection
// controller. Holds one reference on the unit's device API object.

#include "visibletessary.h"

namespace CVT {
namespace TessaryAPI {
class ITessary;
}
} // namespace CVT

class VisibleUSBTessary : public VisibleTessary {
public:
    explicit VisibleUSBTessary(CVT::TessaryAPI::ITessary *device);
    ~VisibleUSBTessary() override;

    QPixmap launcherBadge() const override;
    QPixmap cardBadge() const override;
    TessaryConnection *createConnection() override;
    void refreshVersion() override;
    bool hasSmartPanel() const override;
    bool isIdentified() const override { return m_identified; }
    bool identify() override;

    // The unit did not identify itself in time: it keeps a generic name and
    // counts as identified from now on.
    void giveUpIdentify();
    CVT::TessaryAPI::ITessary *device() const { return m_device; }

    static QString placeholderName();
    static QString genericName();

private:
    CVT::TessaryAPI::ITessary *m_device;
    bool m_identified = false;
};
