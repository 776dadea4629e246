// The digests against the published test vectors (FIPS 180 examples, RFC 2202
// and RFC 4231), fed whole and in pieces, and the comparison used for
// signatures.
#include "digest.h"

#include <QtTest>

using Algorithm = Digest::Algorithm;
// Lets the enum be stored in a QVariant, which addColumn and QFETCH rely on. It has to stand at
// global scope, ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(Digest::Algorithm)

class tst_Digest : public QObject {
    Q_OBJECT

private slots:
    void knownDigests_data();
    void knownDigests();
    void hmacVectors_data();
    void hmacVectors();
    void resultMidStreamAndReset();
    void equality_data();
    void equality();
    void wipeLeavesSharedCopiesAlone();
};

void tst_Digest::knownDigests_data()
{
    QTest::addColumn<Algorithm>("algorithm");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    // These 56 bytes fit in one 64-byte block, but the padding does not: 56 plus the marker byte
    // plus the 8-byte length makes 65, which forces a second block. The million bytes fill exactly
    // 15625 blocks, so there the padding gets a block to itself.
    const QByteArray two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const QByteArray million(1000000, 'a');
    QTest::newRow("sha1 empty") << Algorithm::Sha1 << QByteArray()
                                << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    QTest::newRow("sha1 abc") << Algorithm::Sha1 << QByteArray("abc")
                              << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("sha1 two blocks") << Algorithm::Sha1 << two
                                     << QByteArray("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    QTest::newRow("sha1 million a") << Algorithm::Sha1 << million
                                    << QByteArray("34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    QTest::newRow("sha256 empty") << Algorithm::Sha256 << QByteArray()
                                  << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("sha256 abc") << Algorithm::Sha256 << QByteArray("abc")
                                << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("sha256 two blocks") << Algorithm::Sha256 << two
                                       << QByteArray(
                                              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    QTest::newRow("sha256 million a") << Algorithm::Sha256 << million
                                      << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void tst_Digest::knownDigests()
{
    QFETCH(Algorithm, algorithm);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);

    QCOMPARE(Digest::hash(algorithm, message).toHex(), expected);
    // The expected text has two hex digits per byte, so 40 digits stand for 20 bytes and 64 for
    // 32.
    QCOMPARE(Digest::sizeOf(algorithm), expected.size() / 2);

    // In uneven pieces that straddle the 64-byte blocks, with empty ones between.
    Digest pieces(algorithm);
    // The position moves by the old step before the next one is worked out, giving 1, 4, 13, 40,
    // 24, 73 and so on, never above 97. The 56-byte message is fed as 1, 4, 13 and then the 38
    // bytes left, cut short by qMin. An empty message skips the loop, so result() is also tried on
    // a digest that was fed nothing.
    for (int at = 0, step = 1; at < message.size(); at += step, step = step * 3 % 97 + 1) {
        pieces.addData(message.constData() + at, size_t(qMin(step, message.size() - at)));
        // A length of zero must leave the state as it is, even in the middle of a block.
        pieces.addData(message.constData(), 0);
    }
    QCOMPARE(pieces.result().toHex(), expected);
}

void tst_Digest::hmacVectors_data()
{
    QTest::addColumn<Algorithm>("algorithm");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("rfc2202 1") << Algorithm::Sha1 << QByteArray(20, '\x0b') << QByteArray("Hi There")
                               << QByteArray("b617318655057264e28bc0b6fb378c8ef146be00");
    // A key of 4 bytes, far below the block size, which HMAC fills up with zeros to 64.
    QTest::newRow("rfc2202 2 short key") << Algorithm::Sha1 << QByteArray("Jefe")
                                         << QByteArray("what do ya want for nothing?")
                                         << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    QTest::newRow("rfc2202 3") << Algorithm::Sha1 << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                               << QByteArray("125d7342b9ac11cd91a39af48aa17b4f63f175d3");
    // A key longer than a block is hashed first.
    QTest::newRow("rfc2202 6 long key") << Algorithm::Sha1 << QByteArray(80, '\xaa')
                                        << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                        << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112");
    // Uses the key and message of the second SHA-1 row, so the two differ only in the hash
    // underneath.
    QTest::newRow("rfc4231 2 sha256") << Algorithm::Sha256 << QByteArray("Jefe")
                                      << QByteArray("what do ya want for nothing?")
                                      << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

void tst_Digest::hmacVectors()
{
    QFETCH(Algorithm, algorithm);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);

    Hmac whole(algorithm, key);
    whole.addData(message);
    QCOMPARE(whole.result().toHex(), expected);

    // One byte per call makes the digest gather every block from the smallest pieces, and the
    // result must match the one fed whole.
    Hmac bytewise(algorithm, key);
    for (char c : message)
        bytewise.addData(&c, 1);
    QCOMPARE(bytewise.result().toHex(), expected);
}

void tst_Digest::resultMidStreamAndReset()
{
    // result() looks without ending: the digest goes on from where it was.
    Digest digest(Algorithm::Sha256);
    digest.addData(QByteArray("ab"));
    // If result() added its padding to the live state, the "c" that follows would land behind that
    // padding and the next comparison, with the known digest of "abc", would fail.
    QCOMPARE(digest.result(), Digest::hash(Algorithm::Sha256, QByteArray("ab")));
    digest.addData(QByteArray("c"));
    QCOMPARE(digest.result().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // After a reset the object must act like a new one of the same algorithm, with no trace of
    // "abc" left.
    digest.reset();
    QCOMPARE(digest.result(), Digest::hash(Algorithm::Sha256, QByteArray()));

    Hmac mac(Algorithm::Sha1, QByteArray("Jefe"));
    mac.addData(QByteArray("what do ya want "));
    // Taken after 16 of the 28 message bytes. The full code must still match the published vector
    // afterwards, so reading a partial one may not disturb the inner hash or the key.
    const QByteArray partial = mac.result();
    mac.addData(QByteArray("for nothing?"));
    QCOMPARE(mac.result().toHex(), QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    QVERIFY(partial != mac.result());
}

void tst_Digest::equality_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");

    const QByteArray sig = QByteArray::fromHex("b617318655057264e28bc0b6fb378c8ef146be00");
    QByteArray first = sig, last = sig;
    // Writing to a QByteArray detaches it from the buffer it shares, so sig and the other copy
    // keep their bytes. Here the first byte goes from b6 to b7, and below the last one goes from
    // 00 to 80.
    first[0] = char(first[0] ^ 1);
    last[19] = char(last[19] ^ 0x80);
    // Builds the second array from pointer and length to get a separate buffer, so equality has to
    // come from the bytes and not from shared storage.
    QTest::newRow("same") << sig << QByteArray(sig.constData(), sig.size()) << true;
    QTest::newRow("first byte differs") << sig << first << false;
    QTest::newRow("last bit differs") << sig << last << false;
    // The byte cut off is 00, so a comparison that took missing bytes as zero would wrongly call
    // these equal. The length has to count.
    QTest::newRow("prefix") << sig << sig.left(19) << false;
    QTest::newRow("empty against full") << QByteArray() << sig << false;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    QTest::newRow("zeros") << QByteArray(20, '\0') << QByteArray(20, '\0') << true;
}

void tst_Digest::equality()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(digestsEqual(a, b), equal);
    // Swapping the arguments puts the shorter array on either side, so an unequal length is met
    // both ways round.
    QCOMPARE(digestsEqual(b, a), equal);
}

void tst_Digest::wipeLeavesSharedCopiesAlone()
{
    QByteArray secret = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233");
    // Copying a QByteArray only shares its buffer, so at this point both names refer to the same
    // bytes.
    const QByteArray copy = secret;
    // Overwriting the shared buffer in place would destroy the copy as well. The wiped array has
    // to end up empty while the bytes live on for as long as another copy holds them.
    wipeSecret(secret);
    QVERIFY(secret.isEmpty());
    QCOMPARE(copy.toHex(), QByteArray("00112233445566778899aabbccddeeff00112233"));
}

QTEST_GUILESS_MAIN(tst_Digest)
#include "tst_digest.moc"
