/*
 * Runs a list of stages over one unit and turns each stage's own progress into a figure for the
 * whole run. LoadFirmware puts the stages together and starts Program, which stops at the first
 * stage that fails. The index of the current stage is shared state: scaling, the stage name and
 * the checks made by verifyFrom depend on it, so it must be right before a stage is called.
 */
#include "xmegastagedloader.h"

#include "deviceloaderdelegate.h"
#include "tessaryapixmegafirmware.h"
#include "xmegabegineepromstage.h"
#include "xmegaendeepromstage.h"
#include "xmegafirmwarestage.h"
#include "xmegausbdevice.h"

XmegaStagedLoader::XmegaStagedLoader(XmegaUSBDevice *unit, std::vector<XmegaLoaderStage *> stages)
    : XmegaDeviceLoader(unit)
    , m_stages(std::move(stages))
{
}

void XmegaStagedLoader::SetStatus(const QByteArray &message, int32_t percent)
{
    // With 4 stages, 50 percent in stage 1 becomes (1 * 100 + 50) / 4 = 37. A negative percent
    // passes through unscaled.
    if (m_stageCount != 0 && percent >= 0)
        percent = (m_currentStage * 100 + percent) / m_stageCount;
    store(message, percent);
    Notify();
}

QByteArray XmegaStagedLoader::CurrentStageName()
{
    if (m_currentStage >= 0 && m_currentStage < m_stageCount)
        return m_stages[size_t(m_currentStage)]->Name();
    return QByteArray();
}

bool XmegaStagedLoader::Program()
{
    SetStatus("Programming device", -1);
    bool skip = false;
    if (!unit().IsBootloaderRunning(&skip)) {
        ReportError(DeviceLoaderError::BootloaderStatus);
        return false;
    }
    m_stageCount = int32_t(m_stages.size());
    for (m_currentStage = 0; m_currentStage < m_stageCount; ++m_currentStage) {
        XmegaLoaderStage *stage = m_stages[size_t(m_currentStage)];
        bool ok = stage->Run(unit(), *this, skip);
        if (ok && !skip && stage->OpensSession())
            ok = verifyFrom(m_currentStage + 1);
        if (!ok) {
            ReportError(DeviceLoaderError::Programming);
            SetPercent(100);
            return false;
        }
        SetPercent(100);
    }
    if (skip) {
        // Nothing was programmed: start the application so that the update
        // can be repeated once the unit is back.
        unit().RestartApplication();
        return false;
    }
    // Stored without scaling: the index now equals the stage count, so with 4 stages SetStatus
    // would give (400 + 100) / 4 = 125.
    store("Finished, please unplug device", 100);
    Notify();
    return true;
}

bool XmegaStagedLoader::verifyFrom(int32_t first)
{
    const int32_t opened = m_currentStage;
    for (int32_t i = first; i < m_stageCount; ++i) {
        m_currentStage = i;
        if (!m_stages[size_t(i)]->Verify(unit(), *this)) {
            // The run ends here and never reaches the closing stage, so the session is closed now;
            // the index stays on the stage that refused.
            unit().EndEepromSession();
            return false;
        }
    }
    // Program's loop goes on counting from this index.
    m_currentStage = opened;
    return true;
}

bool XmegaStagedLoader::LoadFirmware(XmegaUSBDevice *unit, TessaryAPIXmegaFirmware &package,
                                     DeviceLoaderDelegate *delegate, QByteArray *finalStatus)
{
    XmegaBeginEepromStage begin;
    XmegaEndEepromStage end;
    // Owns the item stages. The raw pointers in the list below stay valid when this vector grows,
    // since only the unique_ptrs move.
    std::vector<std::unique_ptr<XmegaFirmwareStage>> items;
    std::vector<XmegaLoaderStage *> stages{&begin};
    const int count = package.GetItemCount();
    for (int i = 0; i < count; ++i) {
        items.push_back(std::make_unique<XmegaFirmwareStage>(package.GetItemChip(i), package.GetItemOffset(i),
                                                             package.GetItemData(i), package.GetItemSize(i)));
        stages.push_back(items.back().get());
    }
    stages.push_back(&end);

    auto *loader = new XmegaStagedLoader(unit, std::move(stages));
    loader->SetStatus("Initialising...", -1);
    loader->setDelegate(delegate);
    const bool ok = loader->Program();
    if (finalStatus)
        *finalStatus = loader->StatusText();
    loader->Release();
    return ok;
}
