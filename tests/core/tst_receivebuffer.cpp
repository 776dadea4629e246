#include "receivebuffer.h"

#include <QtTest>

// What a link's receive buffer keeps after its decoder has had the bytes.
class tst_ReceiveBuffer : public QObject {
    Q_OBJECT

private slots:
    void keepsWhatTheDecoderLeaves_data();
    void keepsWhatTheDecoderLeaves();
    void clearWhileDeliveringKeepsNothing();
};

namespace {

using Buffer = ReceiveBuffer<8>;

void write(Buffer &buffer, const QByteArray &bytes)
{
    std::memcpy(buffer.space(), bytes.constData(), size_t(bytes.size()));
}

} // namespace

void tst_ReceiveBuffer::keepsWhatTheDecoderLeaves_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("all taken") << QByteArray("ab\ncd\n") << 6 << QByteArray();
    QTest::newRow("unfinished line kept") << QByteArray("ab\ncd") << 3 << QByteArray("cd");
    QTest::newRow("nothing taken") << QByteArray("abc") << 0 << QByteArray("abc");
    QTest::newRow("full and nothing taken") << QByteArray("abcdefgh") << 0 << QByteArray("abcdefgh");
    QTest::newRow("more claimed than held") << QByteArray("abc") << 99 << QByteArray();
    QTest::newRow("a negative count takes nothing") << QByteArray("abc") << -1 << QByteArray("abc");
}

void tst_ReceiveBuffer::keepsWhatTheDecoderLeaves()
{
    QFETCH(QByteArray, first);
    QFETCH(int, taken);
    QFETCH(QByteArray, kept);
    Buffer buffer;
    write(buffer, first);
    QByteArray offered;
    buffer.deliver(first.size(), [&](char *bytes, unsigned length) {
        offered = QByteArray(bytes, int(length));
        return taken;
    });
    QCOMPARE(offered, first);
    QCOMPARE(buffer.held(), kept.size());
    QCOMPARE(buffer.spaceLeft(), Buffer::Capacity - kept.size());

    // The next read lands after what was kept, and the decoder sees both.
    const QByteArray more = QByteArray("z").left(buffer.spaceLeft());
    write(buffer, more);
    buffer.deliver(more.size(), [&](char *bytes, unsigned length) {
        offered = QByteArray(bytes, int(length));
        return 0;
    });
    QCOMPARE(offered, kept + more);
}

// A link that ends on what it read clears its buffer from inside the
// decoder's call; nothing of that connection may reach the next one.
void tst_ReceiveBuffer::clearWhileDeliveringKeepsNothing()
{
    Buffer buffer;
    write(buffer, "ab\ncd");
    buffer.deliver(5, [&](char *, unsigned) {
        buffer.clear();
        return 3;
    });
    QCOMPARE(buffer.held(), 0);

    write(buffer, "xy");
    QByteArray offered;
    buffer.deliver(2, [&](char *bytes, unsigned length) {
        offered = QByteArray(bytes, int(length));
        return 0;
    });
    QCOMPARE(offered, QByteArray("xy"));
}

QTEST_APPLESS_MAIN(tst_ReceiveBuffer)
#include "tst_receivebuffer.moc"
