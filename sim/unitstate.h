#pragma once
// The unit-side state of one emulated unit: what a real unit keeps, the rules
// by which it accepts or refuses a client's block, and the protocol text it
// sends (its prelude, its reports of changes, its state file).

#include "unitblock.h"
#include "unitoptions.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Sim {

struct UnitChanges {
    Patchora::ChangeSet inputLabels;
    Patchora::ChangeSet outputLabels;
    Patchora::ChangeSet routes;
    Patchora::ChangeSet locks;
    bool name = false;
    bool configuration = false;

    bool any() const
    {
        return name || configuration || !inputLabels.empty() || !outputLabels.empty() || !routes.empty()
               || !locks.empty();
    }
};

struct UnitAnswer {
    bool answer = true; // false for blocks a unit does not answer ("ACK" and "NAK" from a client)
    bool accepted = false;
    QString reason;    // why it was refused
    int queryType = 0; // an empty state block asks for the unit's current block of that type
    UnitChanges changes;
};

class UnitState {
public:
    explicit UnitState(const UnitOptions &options);

    int32_t modelId() const { return m_modelId; }
    int inputCount() const { return m_inputLabels.size(); }
    // The views, then the solo output, then the audio output.
    int outputCount() const { return m_outputLabels.size(); }
    QByteArray friendlyName() const { return m_name; }
    QByteArray uniqueId() const { return m_uniqueId; }
    QByteArray label(Patchora::PortGroup group, int index) const;
    int route(int output) const { return m_routes.value(output, -1); }
    int lockOwner(int output) const { return m_lockOwners.value(output, 0); }
    const Patchora::Configuration &configuration() const { return m_config; }

    // Checks the whole block first and changes nothing unless all of it is acceptable.
    // `clientId` is the connection it came from (never 0, which is the state file).
    UnitAnswer apply(const UnitBlock &block, int clientId);
    // What someone at the unit's own front panel does while no client is told.
    void setLayoutFromPanel(Patchora::LayoutId layout) { m_config.layout = layout; }
    // A client went away: its locks are released.
    UnitChanges releaseLocks(int clientId);

    QByteArray preludeText(int clientId, int protocolMajor, int longLineBytes) const;
    QByteArray reportText(const UnitChanges &changes, int clientId) const;
    QByteArray blockText(int type, int clientId) const;

    QByteArray stateFileText() const;
    // Takes what a state file holds; false with a reason when the file does not fit this unit.
    bool loadStateText(const QByteArray &text, QString *error);

private:
    bool lockedByOther(int output, int clientId) const;
    UnitAnswer applyDevice(const UnitBlock &block);
    UnitAnswer applyLabels(Patchora::PortGroup group, const UnitBlock &block, int clientId);
    UnitAnswer applyRoutes(const UnitBlock &block, int clientId);
    UnitAnswer applyLocks(const UnitBlock &block, int clientId);
    UnitAnswer applyConfiguration(const UnitBlock &block);

    int32_t m_modelId;
    QByteArray m_name;
    QByteArray m_uniqueId;
    QVector<QByteArray> m_inputLabels;
    QVector<QByteArray> m_outputLabels;
    QVector<int> m_routes;
    QVector<int> m_lockOwners; // connection id, 0 when unlocked
    Patchora::Configuration m_config;
    bool m_takeMode = false;
};

} // namespace Sim
