/*
 * Compares the bytes that UpdateProtocolClientEncoder hands to its sender with the expected
 * request lines, which end in CR LF. Each table row names a request, and requests() picks the
 * method to call by that name. The refusal test checks that a false from the sender reaches the
 * caller and that no text of a refused request leaks into the next one.
 */
#include "updateprotocolclientencoder.h"

#include <QtTest>

namespace {

class RecordingSender : public IUpdateProtocolSender {
public:
    QList<QByteArray> sends;
    // Set to false to act as a transport that refuses; the bytes are recorded either way.
    bool accept = true;
    bool send(const char *data, unsigned length) override
    {
        sends.append(QByteArray(data, int(length)));
        return accept;
    }
};

} // namespace

class tst_UpdateProtocolClientEncoder : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void refusedSend();
};

void tst_UpdateProtocolClientEncoder::requests_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("ping") << "ping" << QByteArray("ping\r\n");
    QTest::newRow("deviceInfo") << "deviceInfo" << QByteArray("deviceInfo\r\n");
    QTest::newRow("commit") << "commit" << QByteArray("commit\r\n");
    QTest::newRow("finish") << "finish" << QByteArray("finish\r\n");
    QTest::newRow("reset") << "reset" << QByteArray("reset\r\n");
    // Numbers go out in decimal and the signature as 40 capital hex digits.
    QTest::newRow("prepare") << "prepare"
                             << QByteArray("prepare: chipId=0 address=62652416 size=4294967295 "
                                           "signature=00FF10A0B1C2D3E4F5061728394A5B6C7D8E9FAB\r\n");
}

void tst_UpdateProtocolClientEncoder::requests()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, text);
    RecordingSender sender;
    UpdateProtocolClientEncoder encoder(&sender);
    bool ok = false;
    if (request == "ping")
        ok = encoder.ping();
    else if (request == "deviceInfo")
        ok = encoder.deviceInfo();
    else if (request == "commit")
        ok = encoder.commit();
    else if (request == "finish")
        ok = encoder.finish();
    else if (request == "reset")
        ok = encoder.reset();
    else {
        UpdateProtocolPrepare p;
        p.chipId = 0;
        // 62652416 in decimal.
        p.address = 0x3BC0000;
        // The largest 32-bit value shows up signed formatting, which would print -1.
        p.size = 0xFFFFFFFF;
        // Has a leading zero byte and bytes above 0x7F, to catch lost zeros and sign extension.
        const uint8_t signature[20] = {0x00, 0xFF, 0x10, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06,
                                       0x17, 0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F, 0xAB};
        memcpy(p.signature, signature, 20);
        ok = encoder.prepare(p);
    }
    QVERIFY(ok);
    // Each request leaves in one send, and the next starts afresh.
    QCOMPARE(sender.sends, QList<QByteArray>{text});
    QVERIFY(encoder.ping());
    QCOMPARE(sender.sends.last(), QByteArray("ping\r\n"));
}

void tst_UpdateProtocolClientEncoder::refusedSend()
{
    RecordingSender sender;
    sender.accept = false;
    UpdateProtocolClientEncoder encoder(&sender);
    QVERIFY(!encoder.deviceInfo());
    QVERIFY(!encoder.prepare(UpdateProtocolPrepare()));
    sender.accept = true;
    QVERIFY(encoder.commit());
    // Exactly this text, with nothing left from the two refused requests.
    QCOMPARE(sender.sends.last(), QByteArray("commit\r\n"));
    // Built without a sender, so a request has nowhere to go and returns false.
    UpdateProtocolClientEncoder unconnected;
    QVERIFY(!unconnected.ping());
    // The unit's side is not the client's to speak.
    QVERIFY(!encoder.ok());
    QVERIFY(!encoder.greeting(1, 0));
}

QTEST_GUILESS_MAIN(tst_UpdateProtocolClientEncoder)
#include "tst_updateprotocolclientencoder.moc"
