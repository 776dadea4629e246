#include "deviceloaderstatus.h"

void DeviceLoaderStatus::SetStatus(const QByteArray &message, int32_t percent)
{
    store(message, percent);
    Notify();
}

void DeviceLoaderStatus::ReportError(const QByteArray &message)
{
    if (m_errorReported)
        return;
    m_errorReported = true;
    setMessage(message);
    Notify();
}

void DeviceLoaderStatus::store(const QByteArray &message, int32_t percent)
{
    setMessage(message);
    m_percent = percent;
}

void DeviceLoaderStatus::setMessage(const QByteArray &message)
{
    m_message = message;
    const QByteArray stage = CurrentStageName();
    m_statusText = stage.isEmpty() ? message : stage + ": " + message;
}

const char *DeviceLoaderStatus::text(DeviceLoaderError error)
{
    switch (error) {
    case DeviceLoaderError::StartEepromSession:
        return "ERROR: Unable to start Eeprom session";
    case DeviceLoaderError::FinishEepromSession:
        return "ERROR: Unable to finish Eeprom session";
    case DeviceLoaderError::EmptyData:
        return "ERROR: Eeprom data is empty";
    case DeviceLoaderError::NoEepromInfo:
        return "ERROR: Unable to get target Eeprom info";
    case DeviceLoaderError::NoSectorOrPageSize:
        return "ERROR: Target Eeprom reports no sector or page size";
    case DeviceLoaderError::SetEeprom:
        return "ERROR: Unable to set target Eeprom";
    case DeviceLoaderError::NotOnSectorBoundary:
        return "ERROR: Eeprom data does not start on a sector boundary";
    case DeviceLoaderError::NotOnPageBoundary:
        return "ERROR: Eeprom data does not start on a page boundary";
    case DeviceLoaderError::PastEnd:
        return "ERROR: Eeprom data extends past end of Eeprom device";
    case DeviceLoaderError::Erase:
        return "ERROR: Unable to erase Eeprom";
    case DeviceLoaderError::EraseProgress:
        return "ERROR: Unable to get erase progress";
    case DeviceLoaderError::Write:
        return "ERROR: Error writing eeprom";
    case DeviceLoaderError::WriteProgress:
        return "ERROR: Unable to get write progress";
    case DeviceLoaderError::BootloaderStatus:
        return "ERROR: Unable to read bootloader status";
    case DeviceLoaderError::Programming:
        return "ERROR programming device";
    }
    return "ERROR";
}
