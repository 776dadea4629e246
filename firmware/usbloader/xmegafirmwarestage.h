#pragma once
// Programs one package item: checks that it fits the selected memory,
// erases the sectors it covers, streams it over the bulk endpoint and waits
// until the unit has committed it. Any failure closes the memory session.

#include "xmegaeepromstage.h"
#include "xmegausbdevice.h"

class XmegaFirmwareStage : public XmegaEepromStage {
public:
    // Scales a write's progress into a share of the status's percentage.
    class Progress : public XmegaUSBDevice::ProgressCallback {
    public:
        Progress(DeviceLoaderStatus &status, uint32_t start, uint32_t end)
            : m_status(status)
            , m_start(start)
            , m_end(end)
        {
        }
        void Report(uint32_t done, uint32_t total) override;

    private:
        DeviceLoaderStatus &m_status;
        uint32_t m_start;
        uint32_t m_end;
    };

    // Waits between polls of the memory engine.
    static constexpr unsigned long EraseWaitMs = 100;
    static constexpr unsigned long CommitWaitMs = 500;

    // How long a unit may report itself busy before the stage fails: an
    // erase or commit that never ends must not hold the update for ever.
    // Generous against a unit's slowest flash (seconds per 64 KiB sector).
    struct PollLimits {
        int eraseBaseMs = 10000;
        int erasePerSectorMs = 2000;
        int commitBaseMs = 10000;
        int commitPerChunkMs = 500; // per 32 KiB written
    };
    static PollLimits pollLimits();
    // Tests shorten them; set before a run starts.
    static void setPollLimits(const PollLimits &limits);

    XmegaFirmwareStage(int32_t chip, uint32_t offset, const uint8_t *data, uint32_t size)
        : XmegaEepromStage(chip, offset)
        , m_data(data)
        , m_size(size)
    {
    }

    bool Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status) override;
    bool Verify(XmegaUSBDevice &unit, DeviceLoaderStatus &status) override;

private:
    bool check(XmegaUSBDevice &unit, DeviceLoaderStatus &status);
    bool erase(XmegaUSBDevice &unit, DeviceLoaderStatus &status);
    bool write(XmegaUSBDevice &unit, DeviceLoaderStatus &status);
    // The geometry of the selected memory, refusing one that cannot be programmed.
    static bool geometry(XmegaUSBDevice &unit, DeviceLoaderStatus &status, EepromGeometry *out);

    const uint8_t *m_data;
    uint32_t m_size;
};
