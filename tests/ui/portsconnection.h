/*
 * Answers the TessaryConnection interface from two vectors and an integer fixed at construction.
 * The constructor sizes the vectors, portCount() and label() read them back, and the setters
 * discard what they are given, so a test sees the same state however much it writes. The remaining
 * getters return constants.
 */
#pragma once
// A connection held in memory, for what no emulated unit can be: port groups
// of any length and a link whose channel cannot change the labels. Everything
// else is tested against the emulator.

#include "functionaldescription.h"
#include "tessaryconnection.h"

#include <QVector>

class PortsConnection : public TessaryConnection
{
public:
    // The sizes become the port counts: 40 inputs and 20 outputs make portCount(0) 40 and
    // portCount(1) 20, with null strings as labels. Neither size may be negative.
    PortsConnection(int inputs, int outputs, int channel = NetworkAccess)
        : m_channel(channel), m_labels{QVector<QString>(inputs), QVector<QString>(outputs)}
    {
    }

    bool isConnected() const override { return true; }
    // Nothing is pending, so the signal goes out at once; a directly connected slot runs before
    // this call returns.
    void sendChanges() override { emit allChangesSent(); }
    int accessChannel() const override { return m_channel; }
    QString name() const override { return QStringLiteral("Long unit"); }
    void setName(const QString &) override {}
    Patchora::LayoutId viewLayout() const override { return Patchora::Layout4x4; }
    void setViewLayout(Patchora::LayoutId) override {}
    Patchora::OutputFormat outputFormat() const override { return Patchora::Format50i; }
    void setOutputFormat(Patchora::OutputFormat) override {}
    bool widescreenSD() const override { return false; }
    void setWidescreenSD(bool) override {}
    bool displayBorder() const override { return false; }
    void setDisplayBorder(bool) override {}
    bool displayLabels() const override { return false; }
    void setDisplayLabels(bool) override {}
    bool displayAudioMeters() const override { return false; }
    void setDisplayAudioMeters(bool) override {}
    bool displaySdiTally() const override { return false; }
    void setDisplaySdiTally(bool) override {}
    // Groups 0 and 1 index m_labels; the test on group keeps a higher one from reading past the
    // array and reports it as having no ports.
    int portCount(Patchora::PortGroup group) const override { return group <= 1 ? m_labels[group].size() : 0; }
    int audioSource() const override { return 0; }
    void setAudioSource(int) override {}
    int soloSource() const override { return 0; }
    void setSoloSource(int) override {}
    QString label(Patchora::PortGroup group, int index) const override
    {
        // value() gives a null string for an index outside the vector, where at() would assert.
        return group <= 1 ? m_labels[group].value(index) : QString();
    }
    void setLabels(Patchora::PortGroup, const Patchora::LabelChanges &) override {}
    int lockState(Patchora::PortGroup, int) const override { return 0; }
    void setLocks(Patchora::PortGroup, const Patchora::LockChanges &) override {}
    int serialDirection(int) const override { return 0; }
    void setSerialDirections(const Patchora::DirectionChanges &) override {}
    TessaryNetworkSettings networkSettings() const override { return {}; }
    bool setNetworkSettings(TessaryNetworkSettings) override { return false; }
    Patchora::SerialProtocol serialProtocol() const override { return Patchora::SerialProtocolUnknown; }
    void setSerialProtocol(Patchora::SerialProtocol) override {}
    bool isFirmwareCurrent() override { return true; }
    bool networkUpdateSupported() override { return false; }
    int modelId() const override { return Patchora::ModelTessary16; }

private:
    int m_channel;
    // Indexed by port group: 0 for the inputs, 1 for the outputs.
    QVector<QString> m_labels[2];
};
