/*
 * Holds WholeFile to two promises: a write puts the complete new contents in place or leaves the
 * target as it was, and a read gives the whole of a regular file within a size limit or says why
 * not. init() gives each row an empty folder, makeTarget() puts the named kind of file there, and
 * the row's expected outcome decides whether success or refusal is asserted. Results are checked
 * with plain QFile and lstat, not through WholeFile. The full-disk test also needs the mount
 * namespace entered during static initialisation.
 */
#include "smalldisk.h"
#include "wholefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Before any thread starts: the full disks of these tests are mounted here only.
[[maybe_unused]] static const bool s_privateMounts = SmallDisk::enterPrivateMountNamespace();

namespace {

// A file that cannot be opened gives a marker text, so a comparison cannot mistake it for an empty
// file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The flush is part of the result: QFile buffers small writes, and without it a write error would
// only come up when the file closes, after this had returned true.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// Uses lstat, so a symbolic link is reported as a link and not as what it points to. A path that
// does not exist gives 0, which no existing file has, since its type bits are never all zero.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

class tst_WholeFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writeTargets_data();
    void writeTargets();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void readSources_data();
    void readSources();

private:
    // Makes the target of a row in the test's folder; false (with a skip) when it cannot be made here.
    bool makeTarget(const QString &kind, const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_WholeFile::init()
{
    // QTest calls init() before each data row, so rows can use the same file names. Replacing the
    // pointer deletes the previous row's folder with all that is in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

bool tst_WholeFile::makeTarget(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "regular file")
        return writeAll(path, "old contents\n");
    if (kind == "FIFO")
        return ::mkfifo(name.constData(), 0600) == 0;
    // Making a device node needs a privilege that an ordinary user lacks; mknod then fails and the
    // writing test skips the row.
    if (kind == "character device") // a null device of the test's own
        return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (kind == "folder")
        return QDir().mkdir(path);
    // The name "nothing" is never created in the folder, which is what leaves this link dangling.
    if (kind == "link to nothing")
        return QFile::link(m_dir->filePath("nothing"), path);
    if (kind == "link to a regular file")
        return writeAll(m_dir->filePath("real.txt"), "old contents\n")
               && QFile::link(m_dir->filePath("real.txt"), path);
    // Every kind not listed above ends here and counts as made, so a misspelt kind in a table
    // gives a missing file and not an error.
    return true; // "nothing": a new file
}

void tst_WholeFile::writeTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said"); // empty: written
    QTest::newRow("new file") << "nothing"
                              << "new.txt"
                              << "";
    QTest::newRow("regular file replaced") << "regular file"
                                           << "old.txt"
                                           << "";
    QTest::newRow("link to a regular file") << "link to a regular file"
                                            << "link.txt"
                                            << "";
    QTest::newRow("FIFO") << "FIFO"
                          << "fifo"
                          << "it is a FIFO (named pipe), not a regular file";
    QTest::newRow("character device") << "character device"
                                      << "null"
                                      << "it is a character device, not a regular file";
    QTest::newRow("folder") << "folder"
                            << "folder"
                            << "it is a folder, not a regular file";
    QTest::newRow("link to nothing") << "link to nothing"
                                     << "dangling"
                                     << "symbolic link to a file that does not exist";
    QTest::newRow("folder that does not exist") << "nothing"
                                                << "missing/new.txt"
                                                << "does not exist";
    QTest::newRow("no name") << "nothing"
                             << ""
                             << "no file was named";
}

void tst_WholeFile::writeTargets()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, said);
    // The "no name" row must pass an empty path; filePath("") would name the folder instead.
    const QString path = name.isEmpty() ? QString() : m_dir->filePath(name);
    if (!makeTarget(kind, path))
        QSKIP(qPrintable(QStringLiteral("a %1 cannot be made here").arg(kind)));
    // Taken before the write, as it is compared on both branches. It is 0 where nothing exists
    // yet.
    const mode_t before = modeOf(path);

    QString error;
    const bool written = WholeFile::write(path, "new contents\n", &error);
    if (said.isEmpty()) {
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(contents(path), QByteArray("new contents\n"));
        // Only the type bits are compared. A new file has before == 0 and must come out regular;
        // for a link, before holds S_IFLNK, so the link itself must survive while contents() reads
        // the new text through it.
        QCOMPARE(modeOf(path) & S_IFMT, before ? before & S_IFMT : mode_t(S_IFREG));
    } else {
        QVERIFY(!written);
        QVERIFY2(error.contains(said), qPrintable(error));
        // The special file is what it was, and nothing was left beside it.
        QCOMPARE(modeOf(path), before);
    }
    // QDir::System is needed to list FIFOs, devices and dangling links. The loop looks for names
    // made by adding to the target's own, such as "old.txt.abc" beside "old.txt".
    const QStringList left = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &entry : left)
        QVERIFY2(!entry.contains(".txt.") && !entry.contains("fifo.") && !entry.contains("null."), qPrintable(entry));
}

void tst_WholeFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // Small files are held in a buffer and written only at the end; large ones as they come.
    QTest::newRow("34 labels' worth") << 1200;
    QTest::newRow("larger than any buffer") << 200 * 1024;
}

void tst_WholeFile::fullDiskKeepsTheOldFile()
{
    QFETCH(int, size);
    const QString folder = m_dir->filePath("disk");
    QVERIFY(QDir().mkdir(folder));
    SmallDisk disk(folder, 64);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.problem()));
    const QString path = folder + "/rack.txt";
    QVERIFY(writeAll(path, "Input, 1, Camera 1\n"));
    // The old file has to be written first: once the disk is full, its own contents would no
    // longer fit.
    QVERIFY(disk.fill());

    QString error;
    QVERIFY(!WholeFile::write(path, QByteArray(size, 'x'), &error));
    QVERIFY2(error.contains("No space left on device"), qPrintable(error));
    QCOMPARE(contents(path), QByteArray("Input, 1, Camera 1\n"));
    // Exactly these two names may be left. QDir::Hidden makes a leftover whose name starts with a
    // dot show up as well.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "rack.txt"}));
}

void tst_WholeFile::readSources_data()
{
    QTest::addColumn<bool>("mapped"); // through MappedFile instead of read()
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path"); // relative to the test's folder, or absolute
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("said");
    // Both ways of reading make the same checks.
    const auto row = [](const char *name, const QString &kind, const QString &path, const QByteArray &data, int result,
                        const QString &said) {
        // Each call adds two rows, for example "read: empty file" and "mapped: empty file", with
        // the same expected data, status and text.
        for (const bool mapped : {false, true})
            QTest::addRow("%s: %s", mapped ? "mapped" : "read", name)
                << mapped << kind << path << data << result << said;
    };
    row("regular file", "regular file", "in.txt", QByteArray("old contents\n"), WholeFile::Read, "");
    row("as large as allowed", "16 bytes", "in.txt", QByteArray(16, 'a'), WholeFile::Read, "");
    row("one byte too many", "17 bytes", "in.txt", QByteArray(), WholeFile::TooLarge, "larger than 16 bytes");
    row("empty file", "empty", "in.txt", QByteArray(), WholeFile::Read, "");
    row("FIFO without a writer", "FIFO", "fifo", QByteArray(), WholeFile::Unreadable, "FIFO (named pipe)");
    // An absolute path is used as it stands, so the system's own device is read and nothing is
    // made in the folder. A size check alone would not do here, since the device never reaches an
    // end.
    row("endless device", "device", "/dev/zero", QByteArray(), WholeFile::Unreadable, "character device");
    row("folder", "folder", "folder", QByteArray(), WholeFile::Unreadable, "folder");
    row("missing", "nothing", "missing.txt", QByteArray(), WholeFile::Unreadable, "No such file or directory");
}

void tst_WholeFile::readSources()
{
    QFETCH(bool, mapped);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    QFETCH(QString, said);
    const QString file = QDir::isAbsolutePath(path) ? path : m_dir->filePath(path);
    // The limit passed below is 16, so these two sizes sit on either side of it: 16 bytes must be
    // read in full, 17 must be refused as too large.
    if (kind == "16 bytes" || kind == "17 bytes")
        QVERIFY(writeAll(file, QByteArray(kind == "16 bytes" ? 16 : 17, 'a')));
    else if (kind == "empty")
        QVERIFY(writeAll(file, QByteArray()));
    else if (kind != "device")
        QVERIFY(makeTarget(kind, file));

    // On a thread of its own, so that a read that waits fails the test instead of hanging it.
    auto reading = std::async(std::launch::async, [file, mapped] {
        // A marker that no row expects as data. A refused read must leave it alone, while the
        // empty file must replace it with nothing.
        QByteArray read = "untouched";
        QString error;
        int status = 0;
        if (mapped) {
            WholeFile::MappedFile mapping;
            status = mapping.open(file, 16, &error);
            // A copy, since the mapping ends here.
            if (status == WholeFile::Read)
                read = QByteArray(mapping.bytes().constData(), mapping.bytes().size());
        } else {
            status = WholeFile::read(file, 16, &read, &error);
        }
        return std::make_tuple(status, read, error);
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A writer lets a blocked open go on, so the thread can end.
        const int writer = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
        // Opening a FIFO for writing without blocking fails when nobody has it open for reading,
        // hence the check. Closing at once gives the reader its end of file.
        if (writer >= 0)
            ::close(writer);
        // The thread has to be let go before QFAIL returns from here, because the destructor of a
        // future from std::async waits for its thread and would hang the test after all.
        reading.wait();
        QFAIL("the read waited on the file");
    }
    const auto [status, read, error] = reading.get();
    QCOMPARE(status, result);
    if (result == WholeFile::Read) {
        QCOMPARE(read, data);
    } else {
        QCOMPARE(read, QByteArray("untouched"));
        QVERIFY2(error.contains(said), qPrintable(error));
    }
}

QTEST_GUILESS_MAIN(tst_WholeFile)
#include "tst_wholefile.moc"
