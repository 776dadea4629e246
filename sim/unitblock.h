#pragma once
// One block a client sent to an emulated unit, read with the program's own
// decoder, and the reader that splits a byte stream into such blocks while
// noticing lines the decoder could not make sense of.

#include "patchoradecoder.h"
#include "patchoratypes.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace Sim {

struct UnitBlock {
    int type = 0;
    QByteArray header;
    int lines = 0;
    QString problem; // empty when every line was understood

    bool hasVersion = false;
    unsigned major = 0;
    unsigned minor = 0;
    int presence = -1;
    QByteArray modelName;
    QByteArray friendlyName;
    QByteArray uniqueId;
    QMap<int, int> counts; // port group -> count
    Patchora::LabelChanges labels;
    Patchora::RouteChanges routes;
    Patchora::LockChanges locks;
    Patchora::Configuration config;
    Patchora::ConfigurationFlags flags = 0;
    bool hasTakeMode = false;
    bool takeMode = false;
};

class UnitBlockReader : private Patchora::Protocol::IPatchoraMessageSink {
public:
    // A unit's lines are short; a longer line is refused as a whole.
    static constexpr int MaxLineBytes = BlockProtocol::DecoderBase::DefaultLineLimit;

    UnitBlockReader();
    ~UnitBlockReader() override;
    UnitBlockReader(const UnitBlockReader &) = delete;
    UnitBlockReader &operator=(const UnitBlockReader &) = delete;

    // Appends every block that ends within the bytes to `completed`.
    void feed(const char *data, int length, QVector<UnitBlock> &completed);

private:
    void feedLine(const char *line, int length);
    void note() { ++m_calls; }

    void beginBlock(int type) override;
    void endBlock(bool empty) override;
    void version(unsigned major, unsigned minor) override;
    void devicePresent(int presence) override;
    void modelName(const char *text, int length) override;
    void friendlyName(const char *text, int length) override;
    void uniqueIdText(const char *text, int length) override;
    void portCountLine(Patchora::PortGroup group, int count) override;
    void labelLine(unsigned index, const char *text, int length) override;
    void routeLine(unsigned index, int source) override;
    void frameBufferRouteLine(unsigned index, const char *text, int length) override;
    void lockLine(unsigned index, int lock) override;
    void statusLine(unsigned index, int interfaceType) override;
    void directionLine(unsigned index, int direction) override;
    void layoutLine(Patchora::LayoutId layout) override;
    void outputFormatLine(Patchora::OutputFormat format) override;
    void soloLine(bool on) override;
    void widescreenLine(bool on) override;
    void borderLine(bool on) override;
    void labelsDisplayLine(bool on) override;
    void audioMetersLine(bool on) override;
    void sdiTallyLine(bool on) override;
    void takeModeLine(bool on) override;

    Patchora::Protocol::Decoder m_decoder;
    QByteArray m_pending;
    bool m_skippingLongLine = false;
    bool m_open = false;
    int m_calls = 0;
    QByteArray m_line;
    UnitBlock m_current;
    QVector<UnitBlock> *m_completed = nullptr;
};

} // namespace Sim
