#include "tessarykeystore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Each text has 40 hexadecimal digits, thus 20 bytes. One uses capital letters and the other small
// ones, so the reader has to accept both.
const QByteArray DigestHex = "0102030405060708090A0B0C0D0E0F1011121314";
const QByteArray SigningHex = "a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4";
} // namespace

class tst_TessaryKeyStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsKeys();
    void badFiles_data();
    void badFiles();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void environmentNamesTheFile();
    void searchOrder_data();
    void searchOrder();
    void firstFileFoundWins();
    void noKeyFileAnywhere();
    void buildShipsTheKeyFile();

private:
    QString write(const QByteArray &content);
    // An empty folder to stand for $XDG_CONFIG_HOME.
    QString userConfig() const { return m_dir.filePath(QStringLiteral("config")); }
    QTemporaryDir m_dir;
    // Counts the files written so far, giving each its own name within the folder.
    int m_files = 0;
};

// Returns the path even if the file could not be opened; a load() of it then fails and names that
// path.
QString tst_TessaryKeyStore::write(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("keys-%1.conf").arg(++m_files));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void tst_TessaryKeyStore::readsKeys()
{
    TessaryKeyStore store;
    // One file combines what the reader has to cope with: both comment signs, a blank line, LF and
    // CRLF endings, and "=" with and without spaces. The same key name under [other] holds a value
    // that isn't hexadecimal, so loading would fail or give wrong bytes if that section were not
    // passed over.
    const QString path = write("# comment\n[other]\npackage-digest-prefix = nonsense\n\n[keys]\r\n; note\n"
                               "package-digest-prefix = "
                               + DigestHex + "\r\nupload-signing-key=" + SigningHex + "\n");
    QVERIFY2(store.load(path), qPrintable(store.errorString()));
    QCOMPARE(store.packageDigestPrefix(), QByteArray::fromHex(DigestHex));
    QCOMPARE(store.uploadSigningKey(), QByteArray::fromHex(SigningHex));
    QCOMPARE(store.path(), path);
}

void tst_TessaryKeyStore::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    const QByteArray signing = "upload-signing-key = " + SigningHex + "\n";
    QTest::newRow("empty") << QByteArray() << "has no \"package-digest-prefix\"";
    // Both keys are present and well formed, but stand before any section header, so they count as
    // missing.
    QTest::newRow("keys outside [keys]") << "package-digest-prefix = " + DigestHex + "\n" + signing
                                         << "has no \"package-digest-prefix\"";
    // 38 digits would still make 19 whole bytes, so the length has to be checked and not just the
    // digits. The key is on the file's second line, after [keys].
    QTest::newRow("short key") << "[keys]\npackage-digest-prefix = " + DigestHex.left(38) + "\n" + signing
                               << "line 2: \"package-digest-prefix\" must be 40 hexadecimal digits";
    // 39 digits and a "g" have the right length, which leaves the wrong digit as the sole fault.
    // The signing key comes first, moving this one to the file's third line.
    QTest::newRow("not hexadecimal") << "[keys]\n" + signing + "package-digest-prefix = " + DigestHex.left(39) + "g\n"
                                     << "line 3";
    QTest::newRow("missing signing key") << "[keys]\npackage-digest-prefix = " + DigestHex + "\n"
                                         << "has no \"upload-signing-key\"";
    // The malformed text is reported ahead of the keys that are missing as well.
    QTest::newRow("line without =") << QByteArray("[keys]\npackage-digest-prefix\n") << "line 2: expected";
    QTest::newRow("open section") << QByteArray("[keys\n") << "line 1";
}

void tst_TessaryKeyStore::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    TessaryKeyStore store;
    const QString path = write(content);
    QVERIFY(!store.load(path));
    QVERIFY(!store.isLoaded());
    // The keys are kept together or not at all: in the "missing signing key" row the digest prefix
    // was valid, and still must not be left in the store.
    QVERIFY(store.packageDigestPrefix().isEmpty());
    QVERIFY2(store.errorString().contains(path), qPrintable(store.errorString()));
    QVERIFY2(store.errorString().contains(says), qPrintable(store.errorString()));
    // The error names the file, never a key's value.
    QVERIFY(!store.errorString().contains(QString::fromLatin1(DigestHex.left(20)), Qt::CaseInsensitive));
    // Twenty digits catch even half a key in the message. Ignoring case matters because bytes
    // turned back into text by toHex() come out in small letters.
    QVERIFY(!store.errorString().contains(QString::fromLatin1(SigningHex.left(20)), Qt::CaseInsensitive));
}

void tst_TessaryKeyStore::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("path"); // "fifo": one made here
    QTest::addColumn<QString>("says");
    // Refused without waiting: no writer ever comes, and the device never ends.
    QTest::newRow("a FIFO") << "fifo"
                            << "it is a FIFO (named pipe)";
    QTest::newRow("an endless device") << "/dev/zero"
                                       << "it is a character device";
    QTest::newRow("a folder") << "."
                              << "it is a folder";
}

void tst_TessaryKeyStore::specialFilesAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, says);
    if (path == "fifo") {
        path = m_dir.filePath(QStringLiteral("keys-fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    TessaryKeyStore store;
    QVERIFY(!store.load(path));
    QVERIFY(!store.isLoaded());
    QVERIFY2(store.errorString().contains(says), qPrintable(store.errorString()));
}

void tst_TessaryKeyStore::environmentNamesTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("elsewhere.conf"));
    // No such file is created. The variable's path is taken as it is, and loadDefault() fails on
    // it instead of moving on to the search list.
    qputenv(TessaryKeyStore::PathVariable, path.toLocal8Bit());
    // Even a user's own file does not win over the variable.
    qputenv("XDG_CONFIG_HOME", userConfig().toLocal8Bit());
    QCOMPARE(TessaryKeyStore::defaultPath(), path);
    TessaryKeyStore store;
    QVERIFY(!store.loadDefault());
    QCOMPARE(store.errorString(), QStringLiteral("The key file %1 does not exist.").arg(path));
    qunsetenv(TessaryKeyStore::PathVariable);
    qunsetenv("XDG_CONFIG_HOME");
}

void tst_TessaryKeyStore::searchOrder_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("userFile");
    const QString home = QDir::homePath();
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/srv/conf") << "/srv/conf/tessary-setup/tessary-keys.conf";
    // This row passes an empty value, which counts as no setting. The relative "conf" in the next
    // row is treated the same way.
    QTest::newRow("unset: ~/.config") << QByteArray() << home + "/.config/tessary-setup/tessary-keys.conf";
    QTest::newRow("relative: ignored") << QByteArray("conf") << home + "/.config/tessary-setup/tessary-keys.conf";
}

void tst_TessaryKeyStore::searchOrder()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, userFile);
    qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    const QStringList paths = TessaryKeyStore::searchPaths();
    // Unset before the checks, since a failing check returns at once and would leave the value to
    // later tests.
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(paths.size(), 3);
    QCOMPARE(paths.at(0), userFile);
    // Just the end is compared, leaving open under which folder "etc" lies.
    QVERIFY2(paths.at(1).endsWith(QStringLiteral("etc/tessary-setup/tessary-keys.conf")), qPrintable(paths.at(1)));
    QCOMPARE(paths.at(2), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessary-keys.conf")));
}

void tst_TessaryKeyStore::firstFileFoundWins()
{
    // A path in this variable would win over the search list and hide what is tested here.
    qunsetenv(TessaryKeyStore::PathVariable);
    const QString config = userConfig();
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const QString userFile = config + QStringLiteral("/tessary-setup/tessary-keys.conf");
    QVERIFY(QDir().mkpath(config + QStringLiteral("/tessary-setup")));
    QFile file(userFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[keys]\npackage-digest-prefix = " + DigestHex + "\nupload-signing-key = " + SigningHex + "\n");
    // Closing writes out what the QFile object still buffers, so the store below reads the
    // complete file.
    file.close();

    QCOMPARE(TessaryKeyStore::defaultPath(), userFile);
    TessaryKeyStore store;
    QVERIFY2(store.loadDefault(), qPrintable(store.errorString()));
    QCOMPARE(store.path(), userFile);
    QCOMPARE(store.packageDigestPrefix(), QByteArray::fromHex(DigestHex));
    // noKeyFileAnywhere() uses the same user folder and needs it to be without a key file.
    QVERIFY(file.remove());
    qunsetenv("XDG_CONFIG_HOME");
}

void tst_TessaryKeyStore::noKeyFileAnywhere()
{
    qunsetenv(TessaryKeyStore::PathVariable);
    qputenv("XDG_CONFIG_HOME", userConfig().toLocal8Bit());
    const QStringList paths = TessaryKeyStore::searchPaths();
    // The system location is outside the temporary folder, so the test can't empty it and steps
    // aside when something is there.
    if (QFileInfo::exists(paths.at(1)))
        QSKIP("this machine has a system key file installed");
    // The test programs live in a folder of their own, without a key file.
    QCOMPARE(TessaryKeyStore::defaultPath(), paths.at(2));
    TessaryKeyStore store;
    QVERIFY(!store.loadDefault());
    // With nothing found, defaultPath() falls back to the last candidate, but the message lists
    // all three in the order they were tried.
    QCOMPARE(store.errorString(),
             QStringLiteral("No key file was found: looked for %1; TESSARY_KEYS_FILE names one elsewhere.")
                 .arg(paths.join(QStringLiteral(", "))));
    qunsetenv("XDG_CONFIG_HOME");
}

void tst_TessaryKeyStore::buildShipsTheKeyFile()
{
    const QString runtime = qEnvironmentVariable("TESSARY_RUNTIME_DIR");
    if (runtime.isEmpty())
        QSKIP("TESSARY_RUNTIME_DIR is not set");
    TessaryKeyStore store;
    QVERIFY2(store.load(QDir(runtime).filePath(QStringLiteral("tessary-keys.conf"))), qPrintable(store.errorString()));
    // The sizes are compared and not the values, so a failure prints no part of a key.
    QCOMPARE(store.packageDigestPrefix().size(), 20);
    QCOMPARE(store.uploadSigningKey().size(), 20);
}

QTEST_GUILESS_MAIN(tst_TessaryKeyStore)
#include "tst_tessarykeystore.moc"
