#pragma once
// Programs a firmware package into a unit through its bootloader's memory
// engine, as a list of stages run in order: open the memory session, one
// stage per package item, close the session. Each stage reports 0 to 100 for
// its own share of the overall percentage. Before the first item is erased,
// every item is checked against the memory it goes to, so a package that
// does not fit leaves the unit as it was.

#include "xmegadeviceloader.h"

#include <memory>
#include <vector>

class DeviceLoaderDelegate;
class TessaryAPIXmegaFirmware;
class XmegaLoaderStage;

class XmegaStagedLoader : public XmegaDeviceLoader {
public:
    // The stages are not owned and must outlive the loader's run.
    XmegaStagedLoader(XmegaUSBDevice *unit, std::vector<XmegaLoaderStage *> stages);

    void SetStatus(const QByteArray &message, int32_t percent) override;
    QByteArray CurrentStageName() override;
    bool Program() override;

    int32_t stageCount() const { return m_stageCount; }
    int32_t currentStage() const { return m_currentStage; }

    // Builds the stages for the package (uncompressing every item first),
    // runs the loader once with the delegate hearing its status, and returns
    // its result. `finalStatus`, when given, receives the last status text.
    static bool LoadFirmware(XmegaUSBDevice *unit, TessaryAPIXmegaFirmware &package, DeviceLoaderDelegate *delegate,
                             QByteArray *finalStatus = nullptr);

protected:
    ~XmegaStagedLoader() override = default;

private:
    bool verifyFrom(int32_t first);

    std::vector<XmegaLoaderStage *> m_stages;
    int32_t m_stageCount = 0;
    int32_t m_currentStage = 0;
};
