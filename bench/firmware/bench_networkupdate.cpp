// The network update's heavy steps, each against its floor in one run, the
// two sides alternating (bench/pairedrun.h):
// - a 16 MiB blob through the update controller to the emulator on loopback
//   (sign, "prepare:", the bytes, the unit's check, "ok") against a plain
//   copy of the same bytes over Qt's TCP sockets answered by "ok";
// - `tessary-pack inspect` of a 60 MB package (digest check, sections, every
//   item read) against `sha256sum` of the same file, both as processes;
// - reading a 16 MiB package with its digest check in this process against
//   `sha256sum` of the same file.
// Run it inside `unshare -n` (it listens on 127.0.77.1):
//   unshare -n sh -c 'ip link set lo up; bin/bench_networkupdate [ROUNDS] [--table]'
// --table also runs the Google Benchmark table of the same steps.

#include "firmwarepackagewriter.h"
#include "iupdateprotocolcontrollerdelegate.h"
#include "pairedrun.h"
#include "simlog.h"
#include "simunit.h"
#include "summaryreporter.h"
#include "tessarykeystore.h"
#include "tessaryxmegafirmware.h"
#include "unitupdateservice.h"
#include "updateprotocolcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The raw copy peers frame nothing: they count received bytes up to this size and then answer
// "ok". Sender and receiver therefore have to share this one constant, and the time ratios below
// are throughput ratios only because both sides move the same number of bytes.
constexpr int BlobSize = 16 * 1024 * 1024;
// The controller takes the address as four bytes, so the arrays {127, 0, 77, 1} in upload() and
// UploadRig::start() have to change together with this string.
const char *const Address = "127.0.77.1";

// The fixed seed gives the same bytes in every run, so figures from different runs compare. The
// generator fills whole 32-bit words: 16 MiB is 4,194,304 of them. For a size that is not a
// multiple of 4, the last one to three bytes would stay zero.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(19);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Generated on the first call and then shared. In the paired figures that cost falls into the
// untimed first run, not into a measured round.
const QByteArray &blob()
{
    static const QByteArray bytes = randomBytes(BlobSize);
    return bytes;
}

// Runs the loop until `done` is true, at most ten seconds; false on time-out.
bool spinUntil(const std::function<bool()> &done)
{
    // The main thread's sockets make progress only while events are processed here, so each wait
    // for the network in this thread has to go through this loop. `done` is called many times and
    // should only look at state.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asked once more after the loop, so that a condition met by the last batch of events at the
    // time limit still counts as success.
    return done();
}

// Turns the controller's callbacks into counters that the waiting loops poll. A caller remembers a
// counter before it starts a step and waits for it to grow, so earlier completions are not
// mistaken for the new one. `failures` is never reset: after one failure, every later upload with
// the same delegate is reported as failed.
class Delegate : public IUpdateProtocolControllerDelegate {
public:
    bool haveInfo = false;
    int uploads = 0;
    int finishes = 0;
    int failures = 0;
    void deviceInfoReceived(const UpdateProtocolDeviceInfo &) override { haveInfo = true; }
    void connectionLost() override { ++failures; }
    void sendProgress(uint32_t) override {}
    void verifyProgress(uint32_t) override {}
    void uploadComplete() override { ++uploads; }
    void uploadFailed(UpdateProtocolFailure::Status) override { ++failures; }
    void eraseProgress(uint32_t) override {}
    void writeProgress(uint32_t) override {}
    void commitComplete() override {}
    void commitFailed(UpdateProtocolFailure::Status) override { ++failures; }
    void finishComplete() override { ++finishes; }
    void textSent(QString) override {}
    void textReceived(QString) override {}
};

// The emulated unit on a thread of its own, as a unit is a machine of its own:
// its check of the bytes runs beside the sending, not after it.
class UnitThread : public QThread {
public:
    // The unit and its service are created here rather than in the constructor, so that they come
    // to life in this thread and calls queued to the service run in its event loop. `service` and
    // `ok` are written before the semaphore is released; other threads may read them only after
    // acquiring it.
    void run() override
    {
        Sim::UnitOptions options;
        QString error;
        Sim::parseUnitSpec(QStringLiteral("model=16,address=%1,port=0,id=00bench0001").arg(Address), Sim::UnitOptions(),
                           options, &error);
        Sim::SimUnit unit(options);
        service = Sim::addUpdateService(unit, &error);
        ok = service && unit.start(&error);
        ready.release();
        // Without a started unit there is nothing to serve, so the thread skips its event loop and
        // ends by itself.
        if (ok)
            exec();
        unit.stop();
    }
    QSemaphore ready;
    Sim::UnitUpdateService *service = nullptr;
    bool ok = false;
};

// Whole: sign, "prepare:", bytes, the unit's check. Transfer: from the
// signed prepare to the unit's "ok" after its check.
void upload(benchmark::State &st, bool transferOnly)
{
    UnitThread unitThread;
    unitThread.start();
    unitThread.ready.acquire();
    if (!unitThread.ok) {
        st.SkipWithError("the unit did not start");
        return;
    }
    Delegate delegate;
    UpdateProtocolController controller(&delegate);
    const uint8_t address[4] = {127, 0, 77, 1};
    controller.connectToUnit(address);
    if (!spinUntil([&] { return delegate.haveInfo; })) {
        st.SkipWithError("no device information");
    } else {
        for (auto _ : st) {
            // Taken before the upload starts, so that its completion is always seen as growth of
            // the counter.
            const int before = delegate.uploads;
            // Signing happens inside uploadBlob(), so pausing around that call leaves only the
            // wait for the unit's answer in the transfer figure.
            if (transferOnly)
                st.PauseTiming();
            const bool started = controller.uploadBlob(blob().constData(), BlobSize, 0, 0); // signs first
            if (transferOnly)
                st.ResumeTiming();
            // The wait also ends on a failure, which saves the ten-second time-out. That is why
            // `failures` is tested again afterwards: a true result from spinUntil() alone does not
            // mean that the upload succeeded.
            if (!started || !spinUntil([&] { return delegate.uploads > before || delegate.failures > 0; })
                || delegate.failures) {
                st.SkipWithError("upload failed");
                break;
            }
            // Give up the staged blob (untimed) so the unit has room for the next.
            st.PauseTiming();
            const int finished = delegate.finishes;
            controller.finish();
            spinUntil([&] { return delegate.finishes > finished; });
            // The clearing runs in the unit's own thread, and the blocking call returns only when
            // it is done, so the next upload cannot overtake it. This needs the unit's event loop
            // to be running, which `ok` has established, and a caller on a different thread, or it
            // would deadlock.
            QMetaObject::invokeMethod(
                unitThread.service, [&unitThread] { unitThread.service->clearReceivedBlobs(); },
                Qt::BlockingQueuedConnection);
            // The timer has to run again before the loop takes its next step, since the benchmark
            // library stops it itself after the last iteration.
            st.ResumeTiming();
        }
        // Multiplied in 64 bits: 128 iterations already make 2,147,483,648 bytes, one more than a
        // 32-bit int can hold.
        st.SetBytesProcessed(int64_t(st.iterations()) * BlobSize);
    }
    // The controller lets go of the unit while the unit's thread still runs. The thread must then
    // have ended before `unitThread` goes out of scope, because destroying a running QThread
    // aborts the program.
    controller.disconnectFromUnit();
    unitThread.quit();
    unitThread.wait();
}

void blobUploadToEmulator(benchmark::State &st)
{
    upload(st, false);
}

void blobTransferToEmulator(benchmark::State &st)
{
    upload(st, true);
}

// Both ends live in this one thread, so sending and receiving take turns inside spinUntil().
// RawCopyRig is the variant with the receiver on its own thread.
void rawTcpCopy(benchmark::State &st)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which serverPort() then reports to the client.
    if (!server.listen(QHostAddress(QString::fromLatin1(Address)), 0)) {
        st.SkipWithError("cannot listen");
        return;
    }
    QTcpSocket client;
    client.connectToHost(server.serverAddress(), server.serverPort());
    QTcpSocket *peer = nullptr;
    // The client's connected state and the server's pending connection arrive as separate events.
    // Waiting for the first alone could leave nextPendingConnection() returning null.
    if (!spinUntil(
            [&] { return client.state() == QAbstractSocket::ConnectedState && server.hasPendingConnections(); })) {
        st.SkipWithError("no connection");
        return;
    }
    peer = server.nextPendingConnection();
    QByteArray received;
    // The receiving end does what the emulator does with blob bytes: keeps them.
    QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] {
        received.append(peer->readAll());
        if (received.size() >= BlobSize)
            peer->write("ok\r\n");
    });
    for (auto _ : st) {
        // The receiver compares the total size with BlobSize, so leftovers from the last round
        // would trigger the answer too early. Reserving again after clear() keeps reallocation out
        // of the appends.
        received.clear();
        received.reserve(BlobSize);
        client.write(blob());
        // Four is the length of "ok\r\n", so the round ends only when the whole answer is there,
        // and readAll() leaves nothing behind for the next one.
        if (!spinUntil([&] { return client.bytesAvailable() >= 4; })) {
            st.SkipWithError("no answer");
            return;
        }
        client.readAll();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * BlobSize);
}

// A Tessary 16 package of `images` in `dir`, signed with the key file's
// prefix; its path, or empty when it could not be made.
QString writePackage(const QTemporaryDir &dir, const std::vector<FirmwarePackageImage> &images)
{
    QByteArray package;
    QString error;
    if (!FirmwarePackageWriter::build(UsbProductTessary16, images, TessaryProducts::ReleaseVersion,
                                      TessaryKeyStore::shared().packageDigestPrefix(), package, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return QString();
    }
    const QString path = dir.filePath(QStringLiteral("data-bd9e.bin"));
    // Local to this function, so the file is flushed and closed before the caller gets the path
    // and hands it to another process.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size())
        return QString();
    return path;
}

QString packageFile()
{
    // Built once and reused by later calls; the directory is removed when the program ends. A
    // failed attempt leaves `path` empty, so the next call tries again.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    FirmwarePackageImage image;
    image.imageId = 1;
    image.imageVersion = 1;
    image.data = blob();
    path = writePackage(dir, {image});
    return path;
}

void packageDigestCheck(benchmark::State &st)
{
    const QString path = packageFile();
    if (path.isEmpty()) {
        st.SkipWithError("no package (is TESSARY_KEYS_FILE set?)");
        return;
    }
    const QByteArray prefix = TessaryKeyStore::shared().packageDigestPrefix();
    for (auto _ : st) {
        // Constructed anew in each iteration, because the constructor does the reading and
        // checking that is being measured. An empty package means that it failed.
        TessaryXmegaFirmware package(UsbProductTessary16, false, path, prefix);
        if (package.isEmpty()) {
            st.SkipWithError(qPrintable(package.errorString()));
            return;
        }
        benchmark::DoNotOptimize(package.GetItemCount());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * QFileInfo(path).size());
}

void sha256sumTool(benchmark::State &st)
{
    const QString path = packageFile();
    if (path.isEmpty()) {
        st.SkipWithError("no package");
        return;
    }
    for (auto _ : st) {
        // The figure includes starting the process, not just the hashing. waitForFinished() also
        // returns false when the program could not be started.
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {path});
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            st.SkipWithError("sha256sum failed");
            return;
        }
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * QFileInfo(path).size());
}

// --- paired figures ---------------------------------------------------------

// The controller connected to an emulated unit on a thread of its own.
class UploadRig {
public:
    bool start()
    {
        m_unit.start();
        m_unit.ready.acquire();
        if (!m_unit.ok)
            return false;
        const uint8_t address[4] = {127, 0, 77, 1};
        m_controller.connectToUnit(address);
        return spinUntil([&] { return m_delegate.haveInfo; });
    }
    ~UploadRig()
    {
        m_controller.disconnectFromUnit();
        m_unit.quit();
        m_unit.wait();
    }
    // One whole upload, signing included, in ms.
    double once()
    {
        QElapsedTimer clock;
        clock.start();
        const int before = m_delegate.uploads;
        if (!m_controller.uploadBlob(blob().constData(), BlobSize, 0, 0)
            || !spinUntil([&] { return m_delegate.uploads > before || m_delegate.failures > 0; })
            || m_delegate.failures)
            return -1;
        // Read before finish() and the clearing of the unit's blobs, so that this tidying up does
        // not count as upload time.
        const double ms = clock.nsecsElapsed() / 1e6;
        const int finished = m_delegate.finishes;
        m_controller.finish();
        spinUntil([&] { return m_delegate.finishes > finished; });
        QMetaObject::invokeMethod(
            m_unit.service, [this] { m_unit.service->clearReceivedBlobs(); }, Qt::BlockingQueuedConnection);
        return ms;
    }

private:
    // The order of the members matters: the controller is given the delegate's address, so the
    // delegate is declared before it and destroyed after it.
    UnitThread m_unit;
    Delegate m_delegate;
    UpdateProtocolController m_controller{&m_delegate};
};

// The floor: the same bytes over a Qt TCP connection on loopback to a peer on
// a thread of its own that keeps them and answers "ok".
class RawCopyPeer : public QThread {
public:
    void run() override
    {
        QTcpServer server;
        ok = server.listen(QHostAddress(QString::fromLatin1(Address)), 0);
        port = server.serverPort();
        // `ok` and `port` are set by now; the starting thread reads them after acquiring the
        // semaphore and connects to that port.
        ready.release();
        if (!ok || !server.waitForNewConnection(10000))
            return;
        QTcpSocket *peer = server.nextPendingConnection();
        QByteArray received;
        received.reserve(BlobSize);
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] {
            received.append(peer->readAll());
            if (received.size() >= BlobSize) {
                // Emptied before answering. The client sends its next blob only after the answer,
                // so counting starts again from zero with the first byte of that blob.
                received.clear();
                peer->write("ok\r\n");
            }
        });
        // The QThread object belongs to the thread that created it, so this call is queued there
        // and not run by the peer's loop. quit() may be called from any thread, and ~RawCopyRig()
        // calls it directly as well.
        QObject::connect(peer, &QTcpSocket::disconnected, this, [this] { quit(); });
        exec();
    }
    QSemaphore ready;
    bool ok = false;
    quint16 port = 0;
};

class RawCopyRig {
public:
    bool start()
    {
        m_peer.start();
        m_peer.ready.acquire();
        if (!m_peer.ok)
            return false;
        m_client.connectToHost(QHostAddress(QString::fromLatin1(Address)), m_peer.port);
        return m_client.waitForConnected(5000);
    }
    // Also correct when start() was never called, as happens when the upload rig fails first:
    // wait() returns at once for a thread that was not started.
    ~RawCopyRig()
    {
        m_client.disconnectFromHost();
        m_peer.quit();
        m_peer.wait();
    }
    double once()
    {
        QElapsedTimer clock;
        clock.start();
        // write() only queues the blob; the bytes leave while spinUntil() processes this thread's
        // events.
        m_client.write(blob());
        if (!spinUntil([&] { return m_client.bytesAvailable() >= 4; }))
            return -1;
        m_client.readAll();
        return clock.nsecsElapsed() / 1e6;
    }

private:
    RawCopyPeer m_peer;
    QTcpSocket m_client;
};

// The machine's own floor: the same bytes through plain blocking sockets on
// loopback, the receiver on a thread of its own reading into one buffer and
// answering "ok".
class PlainCopyRig {
public:
    bool start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = 0;
        ::inet_pton(AF_INET, Address, &address.sin_addr);
        // getsockname() replaces the zero port in `address` with the one the system chose, and the
        // connect() below uses that same structure.
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        // Connecting before accept() in the same thread does not block for good, because the
        // kernel completes the handshake for a listening socket and queues the connection.
        if (m_client < 0 || ::connect(m_client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return false;
        m_peer = ::accept(m_listener, nullptr, nullptr);
        if (m_peer < 0)
            return false;
        // Sized before the thread starts, since the receiver writes through its data pointer and
        // the vector must not move afterwards.
        m_buffer.resize(BlobSize);
        m_receiver = std::thread([this] {
            for (;;) {
                size_t got = 0;
                while (got < size_t(BlobSize)) {
                    // Asks for no more than the rest of the current blob, so the count ends
                    // exactly at BlobSize however the stream is split up. Each new blob overwrites
                    // the last one.
                    const ssize_t n = ::recv(m_peer, m_buffer.data() + got, size_t(BlobSize) - got, 0);
                    if (n <= 0)
                        return;
                    got += size_t(n);
                }
                if (::send(m_peer, "ok\r\n", 4, MSG_NOSIGNAL) != 4)
                    return;
            }
        });
        return true;
    }
    ~PlainCopyRig()
    {
        // The receiver may be blocked in recv(). Shutting down the client's end makes that call
        // return, which lets the join finish. The descriptors are closed only after the join, so
        // none is closed while the thread still uses it. Those still at -1 after a failed start()
        // are skipped.
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR);
        if (m_receiver.joinable())
            m_receiver.join();
        for (int fd : {m_client, m_peer, m_listener})
            if (fd >= 0)
                ::close(fd);
    }
    double once()
    {
        QElapsedTimer clock;
        clock.start();
        const char *data = blob().constData();
        for (size_t sent = 0; sent < size_t(BlobSize);) {
            // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error result; otherwise SIGPIPE would end the program.
            const ssize_t n = ::send(m_client, data + sent, size_t(BlobSize) - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return -1;
            sent += size_t(n);
        }
        char answer[4];
        for (size_t got = 0; got < sizeof answer;) {
            const ssize_t n = ::recv(m_client, answer + got, sizeof answer - got, 0);
            if (n <= 0)
                return -1;
            got += size_t(n);
        }
        return clock.nsecsElapsed() / 1e6;
    }

private:
    int m_listener = -1;
    int m_client = -1;
    int m_peer = -1;
    std::vector<char> m_buffer;
    std::thread m_receiver;
};

// A package of four stored 15 MB images, 60 MB in all.
QString largePackageFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    std::vector<FirmwarePackageImage> images;
    for (int i = 0; i < 4; ++i) {
        FirmwarePackageImage image;
        image.imageId = uint8_t(i + 1);
        image.imageVersion = 1;
        // Since randomBytes() has a fixed seed, all four images hold the same bytes and differ
        // only in their ids, 1 to 4.
        image.data = randomBytes(15 * 1000 * 1000);
        images.push_back(image);
    }
    path = writePackage(dir, images);
    return path;
}

// A program's wall time until it ends with status 0, in ms.
double processMs(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Output goes to the null device, so collecting it through a pipe adds nothing to the time.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

void pairedFigures(int rounds)
{
    {
        // The inner block ends the rigs, with their threads and connections, before the package
        // figures start. With 10 rounds this one unit takes 22 uploads: one untimed and ten timed
        // for each of the two figures.
        UploadRig upload;
        RawCopyRig raw;
        if (!upload.start() || !raw.start()) {
            std::printf("upload: FAILED to set up\n");
        } else {
            // With the throughput flag, the ratio is floor time over upload time: a floor of 8 ms
            // against an upload of 10 ms prints 0.80. The goal is only printed; nothing compares
            // it with the result.
            printPaired("network upload of 16 MiB to the emulator (sign, prepare, bytes, check)",
                        "the same bytes over Qt's TCP sockets",
                        runPaired(
                            rounds, [&] { return upload.once(); }, [&] { return raw.once(); }),
                        true, ">= 0.8");
            PlainCopyRig plain;
            if (plain.start())
                printPaired("the same upload against plain blocking sockets",
                            "the same bytes through send()/recv() on loopback",
                            runPaired(
                                rounds, [&] { return upload.once(); }, [&] { return plain.once(); }),
                            true, "none: the machine's own floor");
        }
    }
    const QString large = largePackageFile();
    if (!large.isEmpty()) {
        const QString pack = QStringLiteral(TESSARY_PACK_PROGRAM);
        printPaired("tessary-pack inspect of a 60 MB package", "sha256sum of the same file",
                    runPaired(
                        rounds,
                        [&] {
                            return processMs(pack, {QStringLiteral("inspect"), large});
                        },
                        [&] { return processMs(QStringLiteral("sha256sum"), {large}); }),
                    false, "<= 1.0");
    }
    const QString small = packageFile();
    if (!small.isEmpty()) {
        const QByteArray prefix = TessaryKeyStore::shared().packageDigestPrefix();
        printPaired("package read with digest check, 16 MiB, in this process", "sha256sum of the same file",
                    runPaired(
                        rounds,
                        [&] {
                            QElapsedTimer clock;
                            clock.start();
                            TessaryXmegaFirmware package(UsbProductTessary16, false, small, prefix);
                            // The time is taken before the package is destroyed, so freeing its
                            // memory is not counted. A package that could not be read gives the
                            // negative value for a failed run.
                            return package.isEmpty() ? -1.0 : clock.nsecsElapsed() / 1e6;
                        },
                        [&] { return processMs(QStringLiteral("sha256sum"), {small}); }),
                    false, "<= 1.0");
    }
}

// Real time is used because much of the work happens in other threads or processes, which the
// calling thread's CPU time would miss. The strings in main() refer to these function names and
// have to follow a renaming.
BENCHMARK(blobUploadToEmulator)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blobTransferToEmulator)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawTcpCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(packageDigestCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sha256sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    bool table = false;
    int rounds = 10;
    // Collects what is left for the benchmark library, program name first. "25" sets the rounds,
    // while "0", "abc" and anything else starting with "-" is passed on.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0)
            table = true;
        else if (argv[i][0] != '-' && std::atoi(argv[i]) > 0)
            rounds = std::atoi(argv[i]);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    if (!table) {
        // Has to exist before the figures run, because their sockets and waits depend on Qt's
        // event processing.
        QCoreApplication app(argc, argv);
        Sim::setLogEnabled(false);
        pairedFigures(rounds);
        return 0;
    }
    return runWithSummary(restCount, rest.data(), [rounds](BenchTimes &times) {
        // Gives b's time over a's, which is a's throughput relative to b's for equal bytes: 10 ms
        // for a and 8 ms for b make 0.80. A missing entry gives 0.
        const auto ratio = [&times](const char *a, const char *b) {
            return times.count(a) && times.count(b) && times[a] > 0 ? times[b] / times[a] : 0.0;
        };
        std::printf("upload throughput / raw TCP copy throughput: %.2f (goal >= 0.8)\n",
                    ratio("blobUploadToEmulator", "rawTcpCopy"));
        std::printf("transfer after signing / raw TCP copy throughput: %.2f\n",
                    ratio("blobTransferToEmulator", "rawTcpCopy"));
        // This figure is a ratio of times, so the result is inverted: 20 ms against 25 ms gives
        // 1.25 and prints 0.80. The lower bound avoids dividing by zero when an entry is missing
        // and then prints a huge number.
        std::printf("package read with digest check / sha256sum time: %.2f (goal <= 1.0)\n",
                    1.0 / qMax(1e-9, ratio("packageDigestCheck", "sha256sumTool")));
        std::printf("\n");
        pairedFigures(rounds);
    });
}
