#pragma once
// Runs the tessaryctl program from the build's bin/ folder as a user runs it,
// while the test's own event loop keeps serving the emulated units.

#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace CtlTest {

struct Run {
    int status = -1; // -1: did not finish normally
    QString out;
    QString err;

    QJsonDocument json() const { return QJsonDocument::fromJson(out.toUtf8()); }
};

inline QString program()
{
    return QDir(qEnvironmentVariable("TESSARY_RUNTIME_DIR")).filePath(QStringLiteral("tessaryctl"));
}

inline Run run(const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Link order is not checked: under the USB emulation's preload it is not ASan's.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
    process.setProcessEnvironment(env);
    qRegisterMetaType<QProcess::ExitStatus>();
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(program(), arguments);
    QElapsedTimer clock;
    clock.start();
    while (finished.isEmpty() && clock.elapsed() < timeoutMs)
        finished.wait(int(timeoutMs - clock.elapsed()));
    Run result;
    if (finished.isEmpty()) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace CtlTest
