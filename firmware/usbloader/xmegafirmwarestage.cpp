#include "xmegafirmwarestage.h"

#include "deviceloaderstatus.h"

#include <QElapsedTimer>
#include <QThread>

#include <mutex>

namespace {

std::mutex limitsMutex;
XmegaFirmwareStage::PollLimits limits;

QByteArray seconds(qint64 ms)
{
    return QByteArray::number(double(ms) / 1000.0) + (ms == 1000 ? " second" : " seconds");
}

} // namespace

XmegaFirmwareStage::PollLimits XmegaFirmwareStage::pollLimits()
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    return limits;
}

void XmegaFirmwareStage::setPollLimits(const PollLimits &newLimits)
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    limits = newLimits;
}

void XmegaFirmwareStage::Progress::Report(uint32_t done, uint32_t total)
{
    if (total == 0)
        return;
    m_status.SetPercent(int32_t(m_start + (m_end - m_start) * done / total));
}

bool XmegaFirmwareStage::Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (check(unit, status) && erase(unit, status) && write(unit, status))
        return true;
    // Leave the unit with no session open; its answer changes nothing.
    unit.EndEepromSession();
    return false;
}

bool XmegaFirmwareStage::Verify(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    // An item without bytes would fail only after its sectors were erased.
    if (m_size == 0 || !m_data) {
        status.ReportError("ERROR: Eeprom data is empty");
        return false;
    }
    return check(unit, status);
}

bool XmegaFirmwareStage::geometry(XmegaUSBDevice &unit, DeviceLoaderStatus &status, EepromGeometry *out)
{
    if (!unit.GetEepromGeometry(out)) {
        status.ReportError("ERROR: Unable to get target Eeprom info");
        return false;
    }
    // Nothing can be placed on a memory without sectors or pages.
    if (out->sectorSize == 0 || out->pageSize == 0) {
        status.ReportError("ERROR: Target Eeprom reports no sector or page size");
        return false;
    }
    return true;
}

bool XmegaFirmwareStage::check(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (chip() < 0 || chip() > 0xFFFF || !unit.SelectEepromChip(uint16_t(chip()))) {
        status.ReportError("ERROR: Unable to set target Eeprom");
        return false;
    }
    EepromGeometry g;
    if (!geometry(unit, status, &g))
        return false;
    if (offset() % g.sectorSize != 0) {
        status.ReportError("ERROR: Eeprom data does not start on a sector boundary");
        return false;
    }
    if (offset() % g.pageSize != 0) {
        status.ReportError("ERROR: Eeprom data does not start on a page boundary");
        return false;
    }
    if ((g.capacity >> 32) == 0 && uint64_t(offset()) + m_size > (g.capacity & 0xFFFFFFFFu)) {
        status.ReportError("ERROR: Eeprom data extends past end of Eeprom device");
        return false;
    }
    return true;
}

bool XmegaFirmwareStage::erase(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    EepromGeometry g;
    if (!geometry(unit, status, &g))
        return false;
    const uint32_t first = offset() / g.sectorSize;
    const uint32_t count = uint32_t((uint64_t(m_size) + g.sectorSize - 1) / g.sectorSize);
    if (!unit.StartErase(first, count)) {
        status.ReportError("ERROR: Unable to erase Eeprom");
        return false;
    }
    const PollLimits limit = pollLimits();
    const qint64 deadlineMs = limit.eraseBaseMs + qint64(limit.erasePerSectorMs) * count;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        EraseStatus erase;
        if (!unit.GetEraseStatus(&erase)) {
            status.ReportError("ERROR: Unable to get erase progress");
            return false;
        }
        if (erase.busy == 0)
            return true;
        int32_t percent = 0;
        if (erase.progressValid) {
            uint32_t p = 0;
            // Erasing is the first half of the stage; an unknown share reports 0.
            percent = erase.percent(&p) ? int32_t(p) / 2 : 0;
        }
        status.SetStatus("Erasing Eeprom", percent);
        if (clock.elapsed() >= deadlineMs) {
            status.ReportError("ERROR: Eeprom erase did not end within " + seconds(deadlineMs));
            return false;
        }
        QThread::msleep(EraseWaitMs);
    }
}

bool XmegaFirmwareStage::write(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (m_size == 0)
        return false;
    EepromGeometry g;
    if (!geometry(unit, status, &g))
        return false;
    const uint32_t firstPage = offset() / g.pageSize;
    status.SetStatus("Writing Eeprom", 0);
    Progress progress(status, 50, 100);
    if (!unit.WriteEeprom(firstPage, m_data, m_size, &progress)) {
        status.ReportError("ERROR: Error writing eeprom");
        return false;
    }
    const PollLimits limit = pollLimits();
    const qint64 deadlineMs =
        limit.commitBaseMs + qint64(limit.commitPerChunkMs) * ((qint64(m_size) + 0x7FFF) / 0x8000);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool busy = false;
        if (!unit.IsWriteBusy(&busy)) {
            status.ReportError("ERROR: Unable to get write progress");
            return false;
        }
        if (!busy)
            return true;
        status.SetStatus("Finishing write", -1);
        if (clock.elapsed() >= deadlineMs) {
            status.ReportError("ERROR: Eeprom write was not committed within " + seconds(deadlineMs));
            return false;
        }
        QThread::msleep(CommitWaitMs);
    }
}
