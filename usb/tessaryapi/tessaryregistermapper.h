#pragma once
// Where each setting of a unit lives in its register map, and the model's
// own values. Every model uses the same addresses; only the port counts and
// the FPGA version it expects differ, and those come from its product row.

#include "tessaryproducts.h"

#include <cstdint>

namespace CVT {
namespace TessaryAPI {

class TessaryRegisterMapper {
public:
    // Lets a derived mapper be destroyed through a pointer to this base.
    virtual ~TessaryRegisterMapper() = default;

    virtual uint32_t Name() const = 0;
    virtual uint32_t FpgaVersion() const = 0;
    virtual uint32_t UniqueId() const = 0;
    virtual uint32_t Ready() const = 0;
    virtual uint32_t Solo() const = 0;
    virtual uint32_t Layout() const = 0;
    virtual uint32_t OutputFormatBits() const = 0;
    virtual uint32_t WidescreenSD() const = 0;
    virtual uint32_t DisplayBorder() const = 0;
    virtual uint32_t DisplayLabels() const = 0;
    virtual uint32_t DisplayAudioMeters() const = 0;
    virtual uint32_t DisplaySdiTally() const = 0;
    virtual uint32_t AddressMode() const = 0;
    virtual uint32_t StaticAddress() const = 0;
    virtual uint32_t StaticMask() const = 0;
    virtual uint32_t StaticGateway() const = 0;
    virtual uint32_t AddressInUse() const = 0;
    virtual uint32_t MaskInUse() const = 0;
    virtual uint32_t GatewayInUse() const = 0;
    virtual uint32_t SerialProtocol() const = 0;
    virtual uint32_t FirmwareInfoState() const = 0;
    virtual uint32_t FirmwareInfoMailbox() const = 0;
    virtual uint32_t SmartPanel() const = 0;
    virtual uint32_t StatusByte() const = 0;

    // From here on the methods return values of the model itself, not register addresses.
    // FpgaVersion() is where to read the version, ExpectedFpgaVersion() the number to compare it
    // with.
    virtual int InputCount() const = 0;
    virtual int OutputCount() const = 0;
    virtual int ExpectedFpgaVersion() const = 0;
};

// The register table shared by every model, with the model's values.
template <int Inputs, int Outputs, int Fpga>
class TessaryMapperTemplate : public TessaryRegisterMapper {
public:
    uint32_t Name() const override { return 0x50; }
    uint32_t FpgaVersion() const override { return 0x00; }
    uint32_t UniqueId() const override { return 0x02; }
    uint32_t Ready() const override { return 0x10; }
    // Solo to DisplaySdiTally are not listed in address order. From 0xD5 to 0xDC the registers are
    // direct neighbours, so a write that spans two addresses at 0xD5 would also reach WidescreenSD
    // at 0xD6.
    uint32_t Solo() const override { return 0xDA; }
    uint32_t Layout() const override { return 0xD3; }
    uint32_t OutputFormatBits() const override { return 0xD2; }
    uint32_t WidescreenSD() const override { return 0xD6; }
    uint32_t DisplayBorder() const override { return 0xD7; }
    uint32_t DisplayLabels() const override { return 0xD8; }
    uint32_t DisplayAudioMeters() const override { return 0xD5; }
    uint32_t DisplaySdiTally() const override { return 0xD9; }
    // From here to GatewayInUse the addresses step by 4, from 0x90 to 0xA8, so a value may span
    // four addresses before it runs into the next setting.
    uint32_t AddressMode() const override { return 0x90; }
    uint32_t StaticAddress() const override { return 0x94; }
    uint32_t StaticMask() const override { return 0x98; }
    uint32_t StaticGateway() const override { return 0x9C; }
    uint32_t AddressInUse() const override { return 0xA0; }
    uint32_t MaskInUse() const override { return 0xA4; }
    uint32_t GatewayInUse() const override { return 0xA8; }
    uint32_t SerialProtocol() const override { return 0xB0; }
    uint32_t FirmwareInfoState() const override { return 0xB8; }
    uint32_t FirmwareInfoMailbox() const override { return 0xB9; }
    uint32_t SmartPanel() const override { return 0xDB; }
    uint32_t StatusByte() const override { return 0xDC; }

    // The template arguments come back here: 16, 18 and 0x2A for Tessary16MapperType, 4, 6 and
    // 0x0E for Tessary4MapperType.
    int InputCount() const override { return Inputs; }
    int OutputCount() const override { return Outputs; }
    int ExpectedFpgaVersion() const override { return Fpga; }
};

// The mapper of a product in the product table, with that row's values.
template <unsigned UsbProductId>
using TessaryProductMapperType = TessaryMapperTemplate<TessaryProducts::productRow(UsbProductId).inputs,
                                                       TessaryProducts::productRow(UsbProductId).outputs,
                                                       TessaryProducts::productRow(UsbProductId).expectedFpgaVersion>;

using Tessary16MapperType = TessaryProductMapperType<UsbProductTessary16>;
using Tessary4MapperType = TessaryProductMapperType<UsbProductTessary4>;

extern const Tessary16MapperType Tessary16Mapper;
extern const Tessary4MapperType Tessary4Mapper;

// The mapper of a USB product (0xBD9E, 0xBDD2), or null for another product.
const TessaryRegisterMapper *mapperForProduct(uint16_t productId);

} // namespace TessaryAPI
} // namespace CVT
