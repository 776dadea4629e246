/*
 * Supplies the default answers about a unit, worked out from the model and port count that a
 * concrete connection reports. Access results are bit masks in which 0 means no channel can change
 * the setting; a connection with other rules overrides the virtual ones. It also stores the reason
 * for an unreachable unit and announces it.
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

int TessaryConnection::nameAccess() const
{
    return isTessaryModel() ? UsbAccess | NetworkAccess : 0;
}

int TessaryConnection::inputLabelAccess() const
{
    return isTessaryModel() ? NetworkAccess : 0;
}

int TessaryConnection::outputLabelAccess() const
{
    return modelId() == ModelTessary16 ? NetworkAccess : 0;
}

int TessaryConnection::networkSettingsAccess() const
{
    // USB and front panel give 1 | 4 = 5; callers test single bits, not the whole value.
    return isTessaryModel() ? UsbAccess | FrontPanelAccess : 0;
}

int TessaryConnection::screenLayoutAccess() const
{
    return isTessaryModel() ? NetworkAccess | FrontPanelAccess : 0;
}

int TessaryConnection::audioSourceAccess() const
{
    return modelId() == ModelTessary4 ? NetworkAccess | FrontPanelAccess : 0;
}

bool TessaryConnection::hasDhcpChoice() const
{
    return false;
}

int TessaryConnection::serialProtocolAccess() const
{
    return modelId() == ModelTessary16 ? UsbAccess : 0;
}

// The solo and audio outputs are numbered right after the view outputs, one for each input: with 4
// inputs, solo is 4 and audio is 5.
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
    // delivered.
    m_unreachableReason = reason;
    // Queued: a failure found while the connection is being made reaches the
    // owner that connects to the signal right after.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit unreachableSignal(reason); }, Qt::QueuedConnection);
}
