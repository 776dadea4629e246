// Everything a unit can say over USB, taken from the fuzzer's bytes: the
// device's configuration, interface and endpoint table, and the answers to
// every vendor request (memory status, geometry, erase status, registers),
// through the opening of a unit and each of its operations. The bytes run
// out as failed requests, so every loop ends.

#include "itessary.h"
#include "iusbdevice.h"
#include "iusbinterface.h"
#include "iusbinterfaceiterator.h"
#include "tessary16.h"
#include "tessaryproducts.h"
#include "usbserialnumber.h"
#include "xmegastructs.h"
#include "xmegausbdevice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace CVT::USB;

namespace {

// One cursor shared by reference between the device, its iterators and its interfaces, so the
// order of the calls decides which bytes answer which request. The bytes are not copied and must
// outlive it.
class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool byte(uint8_t &out)
    {
        if (m_pos >= m_size)
            return false;
        out = m_data[m_pos++];
        return true;
    }
    uint8_t byteOr(uint8_t fallback)
    {
        // At the end of the input byte() leaves its argument alone, so the fallback comes back.
        uint8_t b = fallback;
        byte(b);
        return b;
    }
    // Answers a request: false (a failed request) when the bytes run out or say so.
    bool answer(void *out, size_t length)
    {
        // The first byte of each answer is its verdict: a low half of zero (0x00, 0x10 up to 0xF0)
        // fails the request. It is used up even then, so a retry sees the next byte.
        uint8_t verdict = 0;
        if (!byte(verdict) || (verdict & 0x0F) == 0)
            return false;
        // Compared with what remains rather than by adding to m_pos, which a large length could
        // overflow. Too few bytes fail the whole request: nothing is copied, and a shorter request
        // may still succeed later.
        if (length > m_size - m_pos)
            return false;
        // Requests without data pass a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (length)
            std::memcpy(out, m_data + m_pos, length);
        m_pos += length;
        return true;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The reference count of the device's objects, deleted on the last Release.
template <class Interface, class Self>
class RefCounted : public Interface {
public:
    int32_t AddRef() override { return ++m_refs; }
    int32_t Release() override
    {
        // Kept in a local because m_refs is gone after the delete. The cast to Self makes the
        // delete run on the complete type, whatever destructor the interface declares.
        const int32_t left = --m_refs;
        if (left == 0)
            delete static_cast<Self *>(this);
        return left;
    }

private:
    // An object starts with one reference, which belongs to whoever created it.
    int32_t m_refs = 1;
};

class FuzzInterface : public RefCounted<IUSBInterface, FuzzInterface> {
public:
    explicit FuzzInterface(Input &in) : m_in(in) {}
    UsbResult GetInterfaceNumber(uint8_t *number) override
    {
        return m_in.answer(number, 1) ? UsbSuccess : UsbGeneralFailure;
    }
    UsbResult GetEndpointCount(uint8_t *count) override
    {
        return m_in.answer(count, 1) ? UsbSuccess : UsbGeneralFailure;
    }
    UsbResult GetEndpointInfo(uint8_t, EndpointInfo *info) override
    {
        // The endpoint number is ignored, so asking twice about one endpoint can give two
        // different answers. After the verdict, bytes 01 02 40 00 read as direction 1, type 2 and
        // a packet size of 64, low byte first.
        uint8_t raw[4];
        if (!m_in.answer(raw, sizeof raw))
            return UsbGeneralFailure;
        info->direction = raw[0] & 1;
        info->type = raw[1] & 3;
        info->maxPacketSize = uint16_t(raw[2] | raw[3] << 8);
        return UsbSuccess;
    }
    UsbResult PrepareEndpoint(uint8_t) override { return m_in.answer(nullptr, 0) ? UsbSuccess : UsbGeneralFailure; }
    UsbResult WritePipe(uint8_t, const void *, uint32_t, uint32_t, uint32_t) override
    {
        // A zero-length answer costs just the verdict byte, so each write succeeds or fails on its
        // own, whatever data it carries.
        return m_in.answer(nullptr, 0) ? UsbSuccess : UsbGeneralFailure;
    }
    UsbResult Claim() override { return m_in.answer(nullptr, 0) ? UsbSuccess : UsbGeneralFailure; }
    UsbResult Unclaim() override { return UsbSuccess; }

private:
    Input &m_in;
};

class FuzzIterator : public RefCounted<IUSBInterfaceIterator, FuzzIterator> {
public:
    FuzzIterator(Input &in, uint8_t count) : m_in(in), m_left(count) {}
    // The new interface's first reference passes to the caller, who has to release it.
    bool Next(IUSBInterface **out) override
    {
        if (!out || m_left == 0)
            return false;
        --m_left;
        *out = new FuzzInterface(m_in);
        return true;
    }

private:
    Input &m_in;
    uint8_t m_left;
};

class FuzzDevice : public RefCounted<IUSBDevice, FuzzDevice> {
public:
    explicit FuzzDevice(Input &in) : m_in(in) {}
    UsbResult ControlTransfer(ControlRequest *r) override
    {
        if (!r)
            return UsbInvalidParameter;
        // Bit 7 of a USB request type means device to host. Such a request fills all r->length
        // bytes or stalls, so the caller's buffer must have that room; the other direction only
        // spends a verdict byte.
        if (r->requestType & 0x80)
            return m_in.answer(r->data, r->length) ? UsbSuccess : UsbStall;
        return m_in.answer(nullptr, 0) ? UsbSuccess : UsbStall;
    }
    UsbResult GetProductId(uint16_t *id) override { return m_in.answer(id, 2) ? UsbSuccess : UsbGeneralFailure; }
    UsbResult GetVendorId(uint16_t *id) override { return m_in.answer(id, 2) ? UsbSuccess : UsbGeneralFailure; }
    UsbResult GetConfigurationCount(uint8_t *count) override
    {
        return m_in.answer(count, 1) ? UsbSuccess : UsbGeneralFailure;
    }
    UsbResult SelectConfiguration(uint8_t) override { return m_in.answer(nullptr, 0) ? UsbSuccess : UsbGeneralFailure; }
    UsbResult Open() override { return UsbSuccess; }
    UsbResult Close() override { return UsbSuccess; }
    UsbResult GetInterfaces(const uint8_t *, IUSBInterfaceIterator **iterator) override
    {
        // Taken modulo 4 below, so a device has 0 to 3 interfaces: a byte of 7 gives 3. When the
        // answer fails, *iterator is not written.
        uint8_t count = 0;
        if (!m_in.answer(&count, 1))
            return UsbGeneralFailure;
        *iterator = new FuzzIterator(m_in, count % 4);
        return UsbSuccess;
    }

private:
    Input &m_in;
};

class NoProgress : public XmegaUSBDevice::ProgressCallback {
public:
    void Report(uint32_t done, uint32_t total) override
    {
        if (done > total)
            __builtin_trap();
    }
};

// Every reading of the device API on the same answers: the values it must
// refuse, the name, the identifier's text and the mailbox's echo.
void deviceApi(Input &in, XmegaUSBDevice *unit)
{
    using namespace CVT::TessaryAPI;
    // With the input used up, byteOr gives 0 and the choice falls to UsbProductTessary4.
    ITessary *api = CreateTessaryAPI(unit, in.byteOr(0) & 1 ? UsbProductTessary16 : UsbProductTessary4);
    if (!api)
        return;
    bool flag = false;
    int number = 0, matches = 1;
    uint8_t byte = 0, address[4] = {}, id[6] = {};
    // Room for the 64 asked of GetName and one byte more, which also keeps the 65 passed to
    // SetName inside the array.
    char text[65] = {};
    api->IsReady(&flag);
    api->GetFpgaVersion(&number, &matches);
    api->GetProductId(&number);
    api->GetUniqueIdString(text);
    api->GetName(64, text);
    api->SetName(65, text);
    api->GetUniqueId(id);
    api->GetDhcp(&number);
    api->GetIpAddress(address);
    api->GetCurrentGateway(address);
    api->GetSerialProtocol(&number);
    api->GetSoloEnabled(&byte);
    api->Get50Hz(&flag);
    api->SetProgressive(true);
    api->GetFirmwareInfoState(&byte);
    uint8_t record[72];
    api->GetFirmwareInfoData(record, sizeof record);
    api->HasSmartPanel();
    api->ReadStatusDC(&byte);
    // Gives up the API object only; the caller goes on using the unit.
    api->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The records on their own, from the raw bytes.
    EepromStatus status;
    EepromGeometry geometry;
    EraseStatus erase;
    status.parse(data, size);
    geometry.parse(data, size);
    if (erase.parse(data, size)) {
        uint32_t percent = 0;
        erase.percent(&percent);
    }

    // Starts again at the first byte, so the bytes just parsed as records now serve as answers.
    // Declared before the device because the device's objects hold a reference to it.
    Input in(data, size);
    auto *device = new FuzzDevice(in);
    XmegaUSBDevice *unit = XmegaUSBDevice::Create(device);
    // Drops the creator's reference. From here the device lives only by references taken in
    // Create, and must not be used through this pointer; if Create failed, nothing is left to free
    // on the early return.
    device->Release();
    if (!unit)
        return 0;
    std::vector<uint8_t> buffer(5000);
    const uint32_t address = uint32_t(in.byteOr(0)) << 16 | uint32_t(in.byteOr(0)) << 8 | in.byteOr(0);
    // A byte of 200 gives 3800 and the highest, 255, gives 4845, so the count fits the 5000-byte
    // buffer. Zero is possible too.
    const uint32_t count = uint32_t(in.byteOr(0)) * 19 % 5000;
    unit->readRegisters(address, count, buffer.data());
    unit->writeRegisters(address, count, buffer.data());
    bool flag = false;
    unit->IsBootloaderRunning(&flag);
    // Results are ignored from here on, so the later steps of the session are also tried after an
    // earlier one failed.
    unit->StartEepromSession();
    unit->SelectEepromChip(in.byteOr(0));
    unit->GetEepromGeometry(&geometry);
    unit->StartErase(in.byteOr(0), in.byteOr(1));
    // The percentage is asked for only after a status was read, as with the raw record above.
    if (unit->GetEraseStatus(&erase)) {
        uint32_t percent = 0;
        erase.percent(&percent);
    }
    NoProgress progress;
    unit->WriteEeprom(in.byteOr(0), buffer.data(), uint32_t(in.byteOr(0)) * 37 + 1, &progress);
    unit->IsWriteBusy(&flag);
    unit->EndEepromSession();
    unit->RestartApplication();
    deviceApi(in, unit);
    CVT::TessaryAPI::usbSerialNumber(unit->device());
    // Comes last because the serial number is still read through the unit's device, and before the
    // input that answers it goes out of scope.
    unit->Release();
    return 0;
}
