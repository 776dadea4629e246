/*
 * Starts the tessary-pack program as a child process in a temporary folder and checks its exit
 * status, its messages and the files it leaves. `initTestCase` writes the key file and the two
 * images the later tests use, and `run` hands the key file to the program through the environment.
 * Order matters: `builtPackageReadsBack` makes the package that `inspectReportsBrokenFiles` then
 * damages row by row. The last test starts no program; it loads the packages lying in the build's
 * folder with the keys lying there.
 */
#include "firmwarepackagelayout.h"
#include "tessarykeystore.h"
#include "tessaryxmegafirmware.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the tessary-pack program from the build's bin/ folder.
class tst_TessaryPack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void builtPackageReadsBack();
    void inspectReportsBrokenFiles_data();
    void inspectReportsBrokenFiles();
    void usageErrors_data();
    void usageErrors();
    void samplePackagesShipBesideThePrograms_data();
    void samplePackagesShipBesideThePrograms();

private:
    // A status of -1 means the program did not finish normally. The tests expect 0, 1 or 2, so a
    // crash or a timeout cannot pass for a result.
    struct Run {
        int status = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &arguments);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void writeFile(const QString &name, const QByteArray &content);

    QString m_runtime;
    // Lives as long as the test object, so files written by one slot are there for the next; the
    // folder is removed at the end.
    QTemporaryDir m_dir;
    // The same bytes as the digest prefix in keys.conf. The two must be changed together, or the
    // reader in this process would not accept what the program builds.
    QByteArray m_prefix;
};

// Runs once before the other slots. If a check fails here, Qt Test runs none of them, so they can
// rely on the folder, the keys and the images.
void tst_TessaryPack::initTestCase()
{
    m_runtime = qEnvironmentVariable("TESSARY_RUNTIME_DIR");
    QVERIFY2(!m_runtime.isEmpty(), "TESSARY_RUNTIME_DIR must name the build's bin/ folder");
    QVERIFY(QFile::exists(QDir(m_runtime).filePath(QStringLiteral("tessary-pack"))));
    QVERIFY(m_dir.isValid());
    // Test keys, not the shipped ones.
    writeFile(QStringLiteral("keys.conf"), "[keys]\npackage-digest-prefix = 5445535450524546495854455354505245464958\n"
                                           "upload-signing-key = 0000000000000000000000000000000000000001\n");
    m_prefix = QByteArray::fromHex("5445535450524546495854455354505245464958");

    // The pattern repeats after 251 bytes, which does not divide evenly into blocks of 256: byte
    // 250 is 250, byte 251 is 0 again and byte 256 is 5. A block that is moved or repeated
    // therefore shows up in the comparison, while the content still compresses well.
    QByteArray fpga(100000, '\0');
    for (int i = 0; i < fpga.size(); ++i)
        fpga[i] = char(i % 251);
    writeFile(QStringLiteral("fpga.bin"), fpga);
    writeFile(QStringLiteral("app.bin"), QByteArray(4096, 'A'));
}

// Replaces a file of the same name, so broken.bin starts afresh for each row. The file is closed
// on return, and a program started afterwards sees all of it.
void tst_TessaryPack::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Runs the program to its end and collects both outputs.
tst_TessaryPack::Run tst_TessaryPack::run(const QStringList &arguments)
{
    QProcess process;
    // The key file is added to a copy of the system environment, so the program keeps the
    // variables it needs to start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSARY_KEYS_FILE"), path(QStringLiteral("keys.conf")));
    process.setProcessEnvironment(env);
    process.start(QDir(m_runtime).filePath(QStringLiteral("tessary-pack")), arguments);
    Run result;
    // Also false if the program could not be started. The result then keeps its status of -1 and
    // empty texts.
    if (!process.waitForFinished(30000))
        return result;
    // `exitCode` means something only after a normal exit, so a crash is turned into -1.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// What the program writes is read by `TessaryXmegaFirmware` in this process and then by the
// program's own `inspect`. The first image is compressed and the second is not, so both ways of
// storing are covered.
void tst_TessaryPack::builtPackageReadsBack()
{
    const Run built = run({"build", "--product", "0xBD9E", "--release", "2.4.0", "--image",
                           "chip=0,offset=0x0,image-id=1,version=0x00010203,file=" + path("fpga.bin") + ",compress",
                           "--image", "chip=1,offset=0x100000,image-id=2,version=0xA0B0C0D0,file=" + path("app.bin"),
                           "-o", path("data-bd9e.bin")});
    QVERIFY2(built.status == 0, qPrintable(built.err));

    TessaryXmegaFirmware fw(0xBD9E, false, path("data-bd9e.bin"), m_prefix);
    QVERIFY2(!fw.isEmpty(), qPrintable(fw.errorString()));
    // Two images were given, yet three items are read back; the third is found at 0x3BC0000.
    QCOMPARE(fw.GetItemCount(), 3);
    // The size after unpacking, although this image is stored compressed. The check must come
    // before the one on the data, which reads 100000 bytes through a bare pointer.
    QCOMPARE(fw.GetItemSize(0), 100000u);
    QFile fpga(path("fpga.bin"));
    QVERIFY(fpga.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fw.GetItemData(0)), 100000), fpga.readAll());
    QCOMPARE(fw.GetItemChip(1), uint8_t(1));
    QCOMPARE(fw.GetItemOffset(1), 0x100000u);
    QCOMPARE(fw.GetItemSize(1), 4096u);
    QCOMPARE(fw.GetItemOffset(2), 0x3BC0000u);
    QCOMPARE(fw.GetReleaseVersion(), QStringLiteral("2.1.1")); // the kind-2 text is not read
    // One group per image, joined by a dash: image id, chip, offset and version in hex.
    // `chip=1,offset=0x100000,image-id=2,version=0xA0B0C0D0` becomes 02:01:00100000:A0B0C0D0. The
    // third item has no group.
    QCOMPARE(fw.internalVersionsText(), QByteArray("01:00:00000000:00010203-02:01:00100000:A0B0C0D0"));

    // The product is in lower case here and was in upper case for `build`; both are taken.
    const Run inspected = run({"inspect", path("data-bd9e.bin"), "--product", "0xbd9e"});
    QCOMPARE(inspected.status, 0);
    QVERIFY(inspected.out.contains("Digest: valid"));
    QVERIFY(inspected.out.contains("zlib, data"));
    QVERIFY(inspected.out.contains("release version: 2.1.1"));
    QVERIFY(inspected.out.contains("internal versions: 01:00:00000000:00010203-02:01:00100000:A0B0C0D0"));
    // What tessary-pack makes says it is a sample, wherever it is read.
    QVERIFY2(inspected.out.contains("made by: tessary-pack (a sample package, not the maker's firmware)"),
             qPrintable(inspected.out));
    // The key values never reach the output.
    QVERIFY(!inspected.out.contains("5445535450", Qt::CaseInsensitive));
}

// `cut` is the number of bytes kept, with 0 for the whole file. `flip` is the index of the byte to
// damage, with -1 for none.
void tst_TessaryPack::inspectReportsBrokenFiles_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("flip");
    QTest::addColumn<QString>("says");
    // 5000 is 0x1388, the offset in the message. The digest at the front is still that of the
    // whole file, yet the section that runs past the end is what gets reported.
    QTest::newRow("cut inside a section") << 5000 << -1 << "runs past the end of the file at 0x1388";
    QTest::newRow("cut to 60 bytes") << 60 << -1 << "a package is longer than 72 bytes, this file has 60";
    // Byte 3 lies within the 32 bytes of the digest itself, so the content is whole and only the
    // digest is wrong.
    QTest::newRow("digest damaged") << 0 << 3 << "its digest does not match";
    // Byte 32 is the first one after the digest, hence the section at 0x20 in the message.
    QTest::newRow("magic damaged") << 0 << 32 << "is broken at offset 0x20: section at 0x20 has magic";
    QTest::newRow("compressed data damaged") << 0 << 200 << "cannot be uncompressed";
}

void tst_TessaryPack::inspectReportsBrokenFiles()
{
    QFETCH(int, cut);
    QFETCH(int, flip);
    QFETCH(QString, says);
    QFile good(path("data-bd9e.bin"));
    // The package exists only if `builtPackageReadsBack` ran before, which is not so when this
    // test is run alone by name.
    if (!good.exists())
        QSKIP("needs builtPackageReadsBack");
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray content = good.readAll();
    if (cut > 0)
        content.truncate(cut);
    bool redigest = false;
    if (flip >= 0) {
        // XOR with a value other than zero changes the byte whatever it was, so the damage is real
        // in each row.
        content[flip] = char(content[flip] ^ 0x55);
        // Damage behind the digest would otherwise be reported as a digest mismatch, and the check
        // meant by the row would not be reached.
        redigest = flip >= 32;
    }
    if (redigest) {
        // Keep the digest right so that the damage inside is what is found.
        const QByteArray d = FirmwarePackageLayout::computeDigest(
            m_prefix, reinterpret_cast<const uint8_t *>(content.constData()), size_t(content.size()));
        // Done after the byte is changed, since the digest must match the damaged content. Bytes 0
        // to 31 are where the digest stands.
        content.replace(0, 32, d);
    }
    writeFile(QStringLiteral("broken.bin"), content);
    const Run inspected = run({"inspect", path("broken.bin")});
    // A broken package gives 1, while a wrong command line gives 2 in `usageErrors`.
    QCOMPARE(inspected.status, 1);
    QVERIFY2(inspected.err.contains(says), qPrintable(inspected.err));
    QVERIFY(inspected.err.contains(path("broken.bin")));
}

void tst_TessaryPack::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // A complete and valid image, so that a row using it fails only for the reason it names.
    const QString image = "chip=0,offset=0,image-id=1,version=1,file=" + path("app.bin");
    QTest::newRow("no command") << QStringList{} << "a command is needed";
    QTest::newRow("unknown command") << QStringList{"pack"} << "unknown command \"pack\"";
    QTest::newRow("unknown product") << QStringList{"build",   "--product", "0x1234", "--release",  "1",
                                                    "--image", image,       "-o",     path("x.bin")}
                                     << "--product must be 0xBD9E";
    QTest::newRow("image without version") << QStringList{"build",
                                                          "--product",
                                                          "0xBDD2",
                                                          "--release",
                                                          "1",
                                                          "--image",
                                                          "chip=0,offset=0,image-id=1,file=" + path("app.bin"),
                                                          "-o",
                                                          path("x.bin")}
                                           << "chip, offset, image-id, version and file are all needed";
    // 256 is 0x100, one above the largest chip number.
    QTest::newRow("chip out of range") << QStringList{"build",
                                                      "--product",
                                                      "0xBDD2",
                                                      "--release",
                                                      "1",
                                                      "--image",
                                                      "chip=256,offset=0,image-id=1,version=1,file=" + path("app.bin"),
                                                      "-o",
                                                      path("x.bin")}
                                       << "chip must be a number from 0 to 0xFF";
    QTest::newRow("image file missing") << QStringList{
        "build",
        "--product",
        "0xBDD2",
        "--release",
        "1",
        "--image",
        "chip=0,offset=0,image-id=1,version=1,file=" + path("nothing.bin"),
        "-o",
        path("x.bin")} << "cannot read";
    // Sixteen characters, one more than allowed.
    QTest::newRow("release too long") << QStringList{"build",   "--product", "0xBDD2", "--release",  "1234567890123456",
                                                     "--image", image,       "-o",     path("x.bin")}
                                      << "release version must be 1 to 15 characters";
    QTest::newRow("same image id twice") << QStringList{"build", "--product", "0xBDD2",     "--release",
                                                        "1",     "--image",   image,        "--image",
                                                        image,   "-o",        path("x.bin")}
                                         << "image id 1 is given twice";
    // `run` still names an existing key file in the environment. The error about absent.conf shows
    // that `--keys` goes before it.
    QTest::newRow("key file missing")
        << QStringList{"--keys", path("absent.conf"), "build", "--product", "0xBDD2",     "--release",
                       "1",      "--image",           image,   "-o",        path("x.bin")}
        << "The key file " + path("absent.conf") + " does not exist";
}

void tst_TessaryPack::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run result = run(arguments);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    // A refused build must not leave an output file behind. The build rows share this one name, so
    // a file left by one row would fail the rows after it too.
    QVERIFY(!QFile::exists(path("x.bin")));
}

// The expected texts have the form `internalVersionsText` gives. They pin the contents of the
// sample packages, so a change to the version or offset of a sample has to be made here as well.
void tst_TessaryPack::samplePackagesShipBesideThePrograms_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QByteArray>("versions");
    QTest::newRow("Tessary 16") << 0xBD9E << QByteArray("01:00:00000000:00030007-02:00:02000000:00020101");
    QTest::newRow("Tessary 4") << 0xBDD2 << QByteArray("01:00:00000000:00030004-02:00:00400000:00020101");
}

void tst_TessaryPack::samplePackagesShipBesideThePrograms()
{
    QFETCH(int, product);
    QFETCH(QByteArray, versions);
    TessaryKeyStore keys;
    // The keys from the build's folder, not the test keys: the digests of these packages were made
    // with them.
    QVERIFY2(keys.load(QDir(m_runtime).filePath(QStringLiteral("tessary-keys.conf"))), qPrintable(keys.errorString()));
    // `packagePath` is called while this variable names the build's folder, so that the package is
    // looked for there.
    qputenv(TessaryXmegaFirmware::DirectoryVariable, m_runtime.toLocal8Bit());
    TessaryXmegaFirmware fw(uint16_t(product), false, TessaryXmegaFirmware::packagePath(uint16_t(product)),
                            keys.packageDigestPrefix());
    // Cleared before the next check, because a failing check returns at once and would leave the
    // variable set for the next row.
    qunsetenv(TessaryXmegaFirmware::DirectoryVariable);
    QVERIFY2(!fw.isEmpty(), qPrintable(fw.errorString()));
    QCOMPARE(fw.GetItemCount(), 3);
    QVERIFY(fw.GetItemData(0));
    QCOMPARE(fw.GetReleaseVersion(), QStringLiteral("2.1.1"));
    QCOMPARE(fw.internalVersionsText(), versions);
}

// Gives the test a QCoreApplication, so it runs without a display.
QTEST_GUILESS_MAIN(tst_TessaryPack)
#include "tst_tessarypack.moc"
