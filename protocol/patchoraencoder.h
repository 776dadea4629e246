#pragma once
// The sending half of the router-control protocol: a message sink that writes
// each call as protocol text. beginBlock(), the line operations, then
// endBlock(), which ends the block with an empty line and flushes it, so a
// block normally leaves in one write.

#include "encoderbase.h"
#include "ipatchoramessagesink.h"
#include "keywordtable.h"

namespace Patchora {
namespace Protocol {

class Encoder : public BlockProtocol::EncoderBase, public IPatchoraMessageSink {
public:
    Encoder() = default;
    ~Encoder() override = default;

    int currentBlockType() const { return m_blockType; }

    void beginBlock(int type) override;
    void endBlock(bool empty) override;
    void version(unsigned major, unsigned minor) override;
    void devicePresent(int presence) override;
    void modelName(const char *text, int length) override;
    void friendlyName(const char *text, int length) override;
    void uniqueIdText(const char *text, int length) override;
    void portCountLine(PortGroup group, int count) override;
    void labelLine(unsigned index, const char *text, int length) override;
    void routeLine(unsigned index, int source) override;
    void frameBufferRouteLine(unsigned index, const char *text, int length) override;
    void lockLine(unsigned index, int lock) override;
    void statusLine(unsigned index, int interfaceType) override;
    void directionLine(unsigned index, int direction) override;
    void engineeringLine(const char *, int) override {}
    void layoutLine(LayoutId layout) override;
    void outputFormatLine(OutputFormat format) override;
    void soloLine(bool on) override { keyBooleanLine(SoloEnabledKey, on); }
    void widescreenLine(bool on) override { keyBooleanLine(WidescreenSdKey, on); }
    void borderLine(bool on) override { keyBooleanLine(DisplayBorderKey, on); }
    void labelsDisplayLine(bool on) override { keyBooleanLine(DisplayLabelsKey, on); }
    void audioMetersLine(bool on) override { keyBooleanLine(DisplayAudioMetersKey, on); }
    void sdiTallyLine(bool on) override { keyBooleanLine(DisplaySdiTallyKey, on); }
    void takeModeLine(bool on) override { keyBooleanLine(TakeModeKey, on); }
    void mappingLine(unsigned index, const QByteArray &address, int value) override;
    void sessionLine(const QByteArray &address, int number, const QByteArray &detail) override;

private:
    struct Piece {
        const char *data;
        int length;
        bool text; // outside text: may be cut to fit, line breaks are blanked
    };
    void writeLine(const Piece *pieces, int count);
    void keyTextLine(int key, const char *text, int length);
    void keyWordLine(int key, const BlockProtocol::KeywordEntry *table, int count, int index);
    void keyBooleanLine(int key, bool on) { keyWordLine(key, booleanWords, BooleanWordCount, on ? 1 : 0); }
    void indexWordLine(unsigned index, const BlockProtocol::KeywordEntry *table, int count, int word);

    int m_blockType = NoBlock;
};

} // namespace Protocol
} // namespace Patchora
