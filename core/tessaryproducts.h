#pragma once
// The fixed facts of the maker's products, in one table that every folder
// reads: the model identifiers of the model-name table, the protocol version
// this program speaks, the release it ships, how long names and labels may
// be, and per Tessary product its model, USB identity, port counts, output
// formats, layouts, expected FPGA, access to each setting, firmware package
// and pictures.

#include <cstddef>
#include <cstdint>

namespace Patchora {

// Rows of the model-name table. Rows 8 and 9 hold the same name: a unit of
// model 9 reports model 8 with 72 inputs.
constexpr int32_t ModelGenericRouter = 0;
constexpr int32_t ModelOpticalRouter = 8;
constexpr int32_t ModelOpticalRouter72 = 9;
constexpr int32_t ModelTessary16 = 13;
constexpr int32_t ModelTessary4 = 16;
constexpr int32_t ModelNetworkVideoRouter = 17;
constexpr int ModelNameCount = 18;
// The input count by which a model-8 device block tells a model-9 unit.
constexpr int32_t OpticalRouter72Inputs = 72;

// The router-control protocol: the one major version this program speaks, and
// the minor version assumed until a unit names its own.
constexpr unsigned ProtocolMajorVersion = 2;
constexpr unsigned ProtocolMinorVersion = 8;

} // namespace Patchora

// The maker's USB vendor identifier.
constexpr uint16_t UsbVendorCorvantide = 0x1EDB;
constexpr unsigned UsbProductTessary16 = 0xBD9E;
constexpr unsigned UsbProductTessary4 = 0xBDD2;

// The ways a setting can be changed, as bits of an access mask.
namespace TessaryAccess {
enum Channel : int { Usb = 1, Network = 2, FrontPanel = 4 };
}

// Which ways each setting of a product can be changed (TessaryAccess bits).
struct TessaryAccessMasks {
    int name;
    int inputLabels;
    int outputLabels;
    int networkSettings;
    int screenLayout;
    int audioSource;
    int serialProtocol;
};

// One Tessary product.
struct TessaryProduct {
    int32_t modelId;
    uint16_t usbProductId;
    // The model-name table's row without the maker's name.
    const char *name;
    int32_t inputs;
    // The views plus the solo and the audio output.
    int32_t outputs;
    // Views per side of the fullest layout: every square layout up to it
    // (one full-screen view, 2x2, ...) is offered.
    int32_t largestViewGrid;
    // The number of the first of the model's four output formats, which follow
    // in the order the unit numbers them (the protocol's format numbers).
    int32_t firstOutputFormat;
    // The FPGA version the program's register map belongs to.
    int expectedFpgaVersion;
    TessaryAccessMasks access;
    // The firmware package beside the program, the place of the information
    // record in the unit's flash, and the target chip identifier of its
    // records (the vendor in the upper half, the product in the lower).
    const char *firmwareFileName;
    uint32_t firmwareInfoOffset;
    uint32_t firmwareChipId;
    // The key of the FPGA revision in the build details' revision text.
    const char *fpgaVersionKey;
    // Gallery picture and thumbnail, and those of a unit with a smart panel
    // (empty where the model has none).
    const char *galleryImage;
    const char *thumbnail;
    const char *panelGalleryImage;
    const char *panelThumbnail;
};

namespace TessaryProducts {

// The release of this program and of the firmware packages it ships.
constexpr char ReleaseVersion[] = "2.1.1";

// UTF-8 bytes a unit keeps of its name and of one input or view label. The
// name's registers hold the name and its terminating zero.
constexpr int MaxNameBytes = 63;
constexpr int MaxLabelBytes = 39;
constexpr int NameRegisterBytes = MaxNameBytes + 1;

// How many output formats each product has.
constexpr int OutputFormatsPerProduct = 4;

constexpr uint32_t chipIdFor(uint16_t usbProductId)
{
    return (uint32_t(UsbVendorCorvantide) << 16) + usbProductId;
}

namespace Access = TessaryAccess;

inline constexpr TessaryProduct Products[] = {
    {Patchora::ModelTessary16,
     UsbProductTessary16,
     "Tessary 16",
     16,
     18,
     4,
     0,
     0x2A,
     // name, input labels, output labels, network settings, screen layout, audio source, serial protocol
     {Access::Usb | Access::Network, Access::Network, Access::Network, Access::Usb | Access::FrontPanel,
      Access::Network | Access::FrontPanel, 0, Access::Usb},
     "data-bd9e.bin",
     0x3BC0000,
     chipIdFor(UsbProductTessary16),
     "Tessary16_fpga",
     ":/Tessary16",
     ":/Tessary16Thumb",
     "",
     ""},
    {Patchora::ModelTessary4,
     UsbProductTessary4,
     "Tessary 4",
     4,
     6,
     2,
     4,
     0x0E,
     {Access::Usb | Access::Network, Access::Network, 0, Access::Usb | Access::FrontPanel,
      Access::Network | Access::FrontPanel, Access::Network | Access::FrontPanel, 0},
     "data-bdd2.bin",
     0x710000,
     chipIdFor(UsbProductTessary4),
     "Tessary4_fpga",
     ":/Tessary4",
     ":/Tessary4Thumb",
     ":/Tessary4Panel",
     ":/Tessary4PanelThumb"},
};

// The row of a USB product identifier, for constant expressions (a register
// map's model values); an identifier not in the table does not compile.
constexpr const TessaryProduct &productRow(unsigned usbProductId)
{
    for (const TessaryProduct &product : Products) {
        if (product.usbProductId == usbProductId)
            return product;
    }
    throw "not a product of the table";
}

// The product of a model or a USB product identifier; null for another.
const TessaryProduct *forModel(int modelId);
const TessaryProduct *forUsbProduct(unsigned usbProductId);

// The model-name table's row; null outside the table.
const char *modelNameRow(int modelId);
// The other name a unit of model 17 may report.
constexpr char AlternativeNetworkVideoRouterName[] = "Corvantide Network Video Router IP";

} // namespace TessaryProducts
