/*
 * Supplies the defaults that concrete connections inherit or override, mostly by looking up the
 * unit's model through the virtual modelId(). The access getters share productAccess, which reads
 * one mask from the product's table entry. Failures to reach the unit are stored here and
 * announced later from the event loop.
 */
#include "tessaryconnection.h"

#include "functionaldescription.h"
#include "tessarymodel.h"

using namespace Patchora;

TessaryConnection::TessaryConnection(QObject *parent) : QObject(parent)
{
    registerMetaTypes();
}

bool TessaryConnection::isTessaryModel() const
{
    return TessaryModel::isTessary(modelId());
}

// The member pointer picks which mask to read; a model without a product entry gives 0, meaning
// the setting can be changed nowhere.
int TessaryConnection::productAccess(int TessaryAccessMasks::*setting) const
{
    const TessaryProduct *product = TessaryProducts::forModel(modelId());
    return product ? product->access.*setting : 0;
}

int TessaryConnection::nameAccess() const
{
    return productAccess(&TessaryAccessMasks::name);
}

int TessaryConnection::inputLabelAccess() const
{
    return productAccess(&TessaryAccessMasks::inputLabels);
}

int TessaryConnection::outputLabelAccess() const
{
    return productAccess(&TessaryAccessMasks::outputLabels);
}

int TessaryConnection::networkSettingsAccess() const
{
    return productAccess(&TessaryAccessMasks::networkSettings);
}

int TessaryConnection::screenLayoutAccess() const
{
    return productAccess(&TessaryAccessMasks::screenLayout);
}

int TessaryConnection::audioSourceAccess() const
{
    return productAccess(&TessaryAccessMasks::audioSource);
}

bool TessaryConnection::hasDhcpChoice() const
{
    return false;
}

int TessaryConnection::serialProtocolAccess() const
{
    return productAccess(&TessaryAccessMasks::serialProtocol);
}

// The solo output comes right after the inputs and the audio output after that: with 4 inputs they
// are 4 and 5.
int TessaryConnection::soloOutputIndex() const
{
    return portCount(Input);
}

int TessaryConnection::audioOutputIndex() const
{
    return portCount(Input) + 1;
}

int TessaryConnection::productId() const
{
    return TessaryModel::productId(modelId());
}

int TessaryConnection::firmwareUpdateAccess()
{
    if (!isTessaryModel())
        return 0;
    return networkUpdateSupported() ? UsbAccess | NetworkAccess : UsbAccess;
}

void TessaryConnection::reportUnreachable(const QString &reason)
{
    // Stored at once, so unreachableReason() already answers before the queued signal is
    // delivered. Because this object is the call's context, the signal is dropped if the object is
    // destroyed first.
    m_unreachableReason = reason;
    // Queued: a failure found while the connection is being made reaches the
    // owner that connects to the signal right after.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit unreachableSignal(reason); }, Qt::QueuedConnection);
}
