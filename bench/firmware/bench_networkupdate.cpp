// The network update's two heavy steps, each beside its floor in one run:
// - a 16 MiB blob through the update controller to the emulator on loopback
//   (sign, "prepare:", the bytes, the unit's check, "ok") next to a raw TCP
//   copy of the same bytes answered by "ok";
// - reading a 16 MiB package with its digest check next to `sha256sum` of
//   the same file.
// Run it inside `unshare -n` (it listens on 127.0.77.1 port 9994).
// Prints the ratios after the table.

#include "firmwarepackagewriter.h"
#include "iupdateprotocolcontrollerdelegate.h"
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

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int BlobSize = 16 * 1024 * 1024;
const char *const Address = "127.0.77.1";

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(19);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

const QByteArray &blob()
{
    static const QByteArray bytes = randomBytes(BlobSize);
    return bytes;
}

// Runs the loop until `done` is true, at most ten seconds; false on time-out.
bool spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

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
            const int before = delegate.uploads;
            if (transferOnly)
                st.PauseTiming();
            const bool started = controller.uploadBlob(blob().constData(), BlobSize, 0, 0); // signs first
            if (transferOnly)
                st.ResumeTiming();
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
            QMetaObject::invokeMethod(
                unitThread.service, [&unitThread] { unitThread.service->clearReceivedBlobs(); },
                Qt::BlockingQueuedConnection);
            st.ResumeTiming();
        }
        st.SetBytesProcessed(int64_t(st.iterations()) * BlobSize);
    }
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

void rawTcpCopy(benchmark::State &st)
{
    QTcpServer server;
    if (!server.listen(QHostAddress(QString::fromLatin1(Address)), 0)) {
        st.SkipWithError("cannot listen");
        return;
    }
    QTcpSocket client;
    client.connectToHost(server.serverAddress(), server.serverPort());
    QTcpSocket *peer = nullptr;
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
        received.clear();
        received.reserve(BlobSize);
        client.write(blob());
        if (!spinUntil([&] { return client.bytesAvailable() >= 4; })) {
            st.SkipWithError("no answer");
            return;
        }
        client.readAll();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * BlobSize);
}

QString packageFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    FirmwarePackageImage image;
    image.imageId = 1;
    image.imageVersion = 1;
    image.data = blob();
    QByteArray package;
    QString error;
    if (!FirmwarePackageWriter::build(UsbProductTessary16, {image}, TessaryProducts::ReleaseVersion,
                                      TessaryKeyStore::shared().packageDigestPrefix(), package, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return QString();
    }
    path = dir.filePath(QStringLiteral("data-bd9e.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size())
        path.clear();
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
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {path});
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            st.SkipWithError("sha256sum failed");
            return;
        }
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * QFileInfo(path).size());
}

BENCHMARK(blobUploadToEmulator)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blobTransferToEmulator)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawTcpCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(packageDigestCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sha256sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWithSummary(argc, argv, [](BenchTimes &times) {
        const auto ratio = [&times](const char *a, const char *b) {
            return times.count(a) && times.count(b) && times[a] > 0 ? times[b] / times[a] : 0.0;
        };
        std::printf("upload throughput / raw TCP copy throughput: %.2f (goal >= 0.8)\n",
                    ratio("blobUploadToEmulator", "rawTcpCopy"));
        std::printf("transfer after signing / raw TCP copy throughput: %.2f\n",
                    ratio("blobTransferToEmulator", "rawTcpCopy"));
        std::printf("package read with digest check / sha256sum time: %.2f (goal <= 1.5)\n",
                    1.0 / qMax(1e-9, ratio("packageDigestCheck", "sha256sumTool")));
    });
}
