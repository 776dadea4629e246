/*
 * Answers settings calls by reading or writing one ITessary device, which the constructor takes
 * from the view and holds by reference count until destruction. Port counts and the model id come
 * instead from a functional description looked up once by product id. A getter whose register read
 * fails gives a default rather than an error. Edits the device has no register for end in
 * refuse(), which raises a signal and writes nothing. Network settings are the one group written
 * in two steps: the fields first, then ApplyNetworkSettings().
 */
#include "tessaryusbconnection.h"

#include "functionaldescription.h"
#include "itessary.h"
#include "keywordtable.h"
#include "visibleusbtessary.h"

#include <QStringList>

using namespace Patchora;

namespace {

QString dotted(const uint8_t bytes[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

// Four bytes of a dotted address: each of the first four parts as a signed
// decimal number (0 when it is not one), cut to 8 bits; missing parts are 0.
void toBytes(const QString &text, uint8_t bytes[4])
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // A part that is missing and a part that is not a number both leave ok false and so give
        // 0. For example, "10.300.x" becomes 10, 44, 0, 0, because 300 & 0xFF is 44.
        const int value = i < parts.size() ? parts.at(i).toInt(&ok) : 0;
        bytes[i] = uint8_t(ok ? value & 0xFF : 0);
    }
}

} // namespace

TessaryUSBConnection::TessaryUSBConnection(VisibleUSBTessary *view, QObject *parent)
    : TessaryConnection(parent)
    , m_view(view)
    , m_cachedName(view->name())
    , m_device(view->device())
{
    // This reference is the connection's own and is paired with the Release() in the destructor,
    // so m_device stays usable for as long as this object lives.
    m_device->AddRef();
    int product = 0;
    // A failed read is looked up as product 0. The lookup may find no description, so code that
    // uses m_description tests it for null first.
    if (!m_device->GetProductId(&product))
        product = 0;
    m_description = functionalDescriptionFor(unsigned(product));
}

TessaryUSBConnection::~TessaryUSBConnection()
{
    m_device->Release();
}

void TessaryUSBConnection::sendChanges()
{
    // The signal goes out during this call, so a listener has to be connected before sendChanges()
    // is called.
    emit allChangesSent();
}

void TessaryUSBConnection::setName(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    // The length counts the terminating zero byte that QByteArray keeps after its data. A
    // four-byte UTF-8 name is therefore passed with length 5.
    m_device->SetName(bytes.size() + 1, bytes.constData());
}

LayoutId TessaryUSBConnection::viewLayout() const
{
    // Solo has its own register and is read first: while it is on, the unit counts as Layout1x1
    // whatever the layout register holds.
    uint8_t solo = 0;
    if (!m_device->GetSoloEnabled(&solo))
        return Layout4x4;
    if (solo)
        return Layout1x1;
    uint8_t layout = 0;
    return m_device->GetLayout(&layout) ? LayoutId(layout) : Layout4x4;
}

void TessaryUSBConnection::setViewLayout(LayoutId layout)
{
    // Solo is switched on without touching the layout register. The other layouts have to switch
    // solo off as well, otherwise viewLayout() would go on answering Layout1x1.
    if (layout == Layout1x1) {
        m_device->SetSoloEnabled(1);
        return;
    }
    m_device->SetSoloEnabled(0);
    m_device->SetLayout(layout);
}

OutputFormat TessaryUSBConnection::outputFormat() const
{
    const int model = modelId();
    bool is50Hz = false, progressive = false;
    if (!m_device->Get50Hz(&is50Hz) || !m_device->GetProgressive(&progressive))
        return model == ModelTessary4 ? Format1080i5994 : Format50p;
    // Bit 0 is set for the rate that is not 50 Hz and bit 1 for progressive. A progressive picture
    // at the other rate gives 1 + 2 = 3, which the Tessary 4 reports as format 7, since its
    // formats start at 4.
    const int number = (is50Hz ? 0 : 1) + (progressive ? 2 : 0);
    if (model == ModelTessary16)
        return OutputFormat(number);
    if (model == ModelTessary4)
        return OutputFormat(number + 4);
    return Format50p;
}

void TessaryUSBConnection::setOutputFormat(OutputFormat format)
{
    // Formats 0 to 3 and 4 to 7 share the same two registers, so the remainder by 4 undoes the
    // offset added in outputFormat(). Format 6 gives 2, which is 50 Hz and progressive.
    if (format < 0 || format > 7)
        return;
    const int number = int(format) % 4;
    m_device->Set50Hz((number & 1) == 0);
    m_device->SetProgressive((number & 2) != 0);
}

bool TessaryUSBConnection::readFlag(bool (CVT::TessaryAPI::ITessary::*get)(uint8_t *)) const
{
    // Takes the register getter as a member pointer, so the on/off getters share one rule: a
    // failed read counts as off, and a nonzero value as on.
    uint8_t value = 0;
    return (m_device->*get)(&value) && value != 0;
}

bool TessaryUSBConnection::widescreenSD() const
{
    return readFlag(&CVT::TessaryAPI::ITessary::GetWidescreenSD);
}

void TessaryUSBConnection::setWidescreenSD(bool enabled)
{
    m_device->SetWidescreenSD(enabled ? 1 : 0);
}

bool TessaryUSBConnection::displayBorder() const
{
    return readFlag(&CVT::TessaryAPI::ITessary::GetDisplayBorder);
}

void TessaryUSBConnection::setDisplayBorder(bool onOff)
{
    m_device->SetDisplayBorder(onOff ? 1 : 0);
}

bool TessaryUSBConnection::displayLabels() const
{
    return readFlag(&CVT::TessaryAPI::ITessary::GetDisplayLabels);
}

void TessaryUSBConnection::setDisplayLabels(bool onOff)
{
    m_device->SetDisplayLabels(onOff ? 1 : 0);
}

bool TessaryUSBConnection::displayAudioMeters() const
{
    return readFlag(&CVT::TessaryAPI::ITessary::GetDisplayAudioMeters);
}

void TessaryUSBConnection::setDisplayAudioMeters(bool onOff)
{
    m_device->SetDisplayAudioMeters(onOff ? 1 : 0);
}

bool TessaryUSBConnection::displaySdiTally() const
{
    return readFlag(&CVT::TessaryAPI::ITessary::GetDisplaySdiTally);
}

void TessaryUSBConnection::setDisplaySdiTally(bool onOff)
{
    m_device->SetDisplaySdiTally(onOff ? 1 : 0);
}

void TessaryUSBConnection::refuse(int block)
{
    emit changeRefusedSignal(QString::fromLatin1(Protocol::blockHeaders[block].text));
}

void TessaryUSBConnection::setAudioSource(int)
{
    refuse(Protocol::VideoOutputRoutingBlock);
}

void TessaryUSBConnection::setSoloSource(int)
{
    refuse(Protocol::VideoOutputRoutingBlock);
}

void TessaryUSBConnection::setLabels(PortGroup group, const LabelChanges &changes)
{
    // An empty set asks for no change, so it is not reported as refused.
    if (changes.empty())
        return;
    refuse(group == Input ? Protocol::InputLabelsBlock : Protocol::OutputLabelsBlock);
}

void TessaryUSBConnection::setLocks(PortGroup, const LockChanges &changes)
{
    if (!changes.empty())
        refuse(Protocol::VideoOutputLocksBlock);
}

void TessaryUSBConnection::setSerialDirections(const DirectionChanges &changes)
{
    if (!changes.empty())
        refuse(Protocol::SerialPortDirectionsBlock);
}

int TessaryUSBConnection::portCount(PortGroup group) const
{
    if (!m_description)
        return 0;
    if (group == Input)
        return m_description->inputCount();
    if (group == Output)
        return m_description->outputCount();
    return 0;
}

TessaryNetworkSettings TessaryUSBConnection::networkSettings() const
{
    TessaryNetworkSettings settings;
    // These texts stay in place for each field whose register cannot be read.
    settings.address = settings.gateway = settings.mask = QStringLiteral("0.0.0.0");
    int mode = 0;
    if (!m_device->GetDhcp(&mode))
        mode = 0;
    settings.dhcp = mode == 1;
    uint8_t bytes[4];
    using Api = CVT::TessaryAPI::ITessary;
    const auto readInto = [&](bool (Api::*get)(uint8_t *), QString &field) {
        if ((m_device->*get)(bytes))
            field = dotted(bytes);
    };
    // With DHCP on, the addresses in use are shown; otherwise the configured static ones are. Both
    // cases fill the same three fields.
    if (settings.dhcp) {
        readInto(&Api::GetCurrentIpAddress, settings.address);
        readInto(&Api::GetCurrentGateway, settings.gateway);
        readInto(&Api::GetCurrentSubnetMask, settings.mask);
    } else {
        readInto(&Api::GetIpAddress, settings.address);
        readInto(&Api::GetGateway, settings.gateway);
        readInto(&Api::GetSubnetMask, settings.mask);
    }
    return settings;
}

bool TessaryUSBConnection::setNetworkSettings(TessaryNetworkSettings settings)
{
    m_device->SetDhcp(settings.dhcp ? 1 : 0);
    // With DHCP on, the static address registers are left as they are, so the addresses in the
    // argument are ignored.
    if (!settings.dhcp) {
        uint8_t bytes[4];
        toBytes(settings.address, bytes);
        m_device->SetIpAddress(bytes);
        toBytes(settings.gateway, bytes);
        m_device->SetGateway(bytes);
        toBytes(settings.mask, bytes);
        m_device->SetSubnetMask(bytes);
    }
    return m_device->ApplyNetworkSettings();
}

SerialProtocol TessaryUSBConnection::serialProtocol() const
{
    int protocol = 0;
    return m_device->GetSerialProtocol(&protocol) ? SerialProtocol(protocol) : SerialProtocolUnknown;
}

void TessaryUSBConnection::setSerialProtocol(SerialProtocol protocol)
{
    m_device->SetSerialProtocol(protocol);
}

int TessaryUSBConnection::modelId() const
{
    return m_description ? m_description->modelId() : 0;
}

FirmwareVerdict TessaryUSBConnection::firmwareVerdict()
{
    return FirmwareVersions::verdictFor(m_view->internalVersion(), m_view->releaseVersion(), uint16_t(productId()));
}
