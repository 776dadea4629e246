/*
 * Tests the command line from two sides: by calling SetupCommandLine::parse() in this process, and
 * by starting the built program as a child process. Each test runs once per row of its _data
 * function and fetches the columns by name. The first half compares outcome, addresses and error
 * text; the second sees just what a caller of the program sees: exit code, standard output and
 * standard error. The halves share no state, so a row can be added to one alone.
 */
#include "setupcommandline.h"

#include <QProcess>
#include <QtTest>

// The command line of tessary-setup, parsed in-process and run as the program.
class tst_SetupCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
};

void tst_SetupCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("error");

    const QStringList none;
    QTest::newRow("nothing") << QStringList{} << int(SetupCommandLine::Run) << none << "";
    QTest::newRow("two addresses, one repeated")
        << QStringList{"--add", "127.0.0.2", "-a", "127.0.0.3", "--add=127.000.0.2"} << int(SetupCommandLine::Run)
        << QStringList{"127.0.0.2", "127.0.0.3"} << "";
    QTest::newRow("help") << QStringList{"--help"} << int(SetupCommandLine::ShowHelp) << none << "";
    QTest::newRow("version") << QStringList{"--version"} << int(SetupCommandLine::ShowVersion) << none << "";
    QTest::newRow("not an address") << QStringList{"--add", "rack-a"} << int(SetupCommandLine::Error) << none
                                    << "\"rack-a\" is not an IPv4 address";
    QTest::newRow("broadcast") << QStringList{"--add", "255.255.255.255"} << int(SetupCommandLine::Error) << none
                               << "255.255.255.255 is the broadcast address";
    QTest::newRow("missing value") << QStringList{"--add"} << int(SetupCommandLine::Error) << none << "Missing value";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << int(SetupCommandLine::Error) << none
                                    << "Unknown option";
    QTest::newRow("stray argument") << QStringList{"127.0.0.2"} << int(SetupCommandLine::Error) << none
                                    << "Unexpected argument \"127.0.0.2\"";
}

void tst_SetupCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QStringList, addresses);
    QFETCH(QString, error);
    SetupCommandLine commandLine;
    // The list begins with the program name, as QCoreApplication::arguments() does; the rows leave
    // it out.
    QCOMPARE(int(commandLine.parse(QStringList{"tessary-setup"} + arguments)), outcome);
    QStringList parsed;
    for (const QHostAddress &address : commandLine.addresses())
        parsed << address.toString();
    QCOMPARE(parsed, addresses);
    // An expected error is a prefix, so a row can stop at "Missing value" and leave out what
    // follows. Every text starts with the empty string, which is why rows without an error need
    // the separate isEmpty() check.
    QVERIFY2(error.isEmpty() ? commandLine.errorText().isEmpty() : commandLine.errorText().startsWith(error),
             qPrintable(commandLine.errorText()));
}

void tst_SetupCommandLine::programAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("locale");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--add <ADDRESS>"
                          << ""
                          << "C";
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << "tessary-setup " TESSARY_VERSION "\nfirmware packages: "
                             << ""
                             << "C";
    // The empty expectation for standard output checks nothing, since every string contains the
    // empty one; this row rests on the exit code and the text on standard error.
    QTest::newRow("bad address") << QStringList{"--add", "10.0.0"} << 1 << ""
                                 << "tessary-setup: \"10.0.0\" is not an IPv4 address"
                                 << "C";
    // The answers are in the user's language too.
    QTest::newRow("German help") << QStringList{"--help"} << 0 << "Findet Tessary-Multiview-Monitore im Netzwerk"
                                 << ""
                                 << "de_DE.UTF-8";
    QTest::newRow("German refusal") << QStringList{"--add", "224.0.0.1"} << 1 << ""
                                    << "tessary-setup: 224.0.0.1 ist eine Multicast-Adresse"
                                    << "de_DE.UTF-8";
}

void tst_SetupCommandLine::programAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, locale);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANGUAGE can win over LC_ALL in the choice of the message language, so a value left from the
    // user's session could change the language the rows expect.
    env.remove("LANGUAGE");
    env.insert("LC_ALL", locale);
    // No display at all: these answers must not need one.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(TESSARY_SETUP_PROGRAM, arguments);
    // Also false when the program could not be started, so a wrong path ends here and not in a
    // comparison of exit codes.
    QVERIFY(program.waitForFinished(20000));
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY2(QString::fromLocal8Bit(program.readAllStandardOutput()).contains(out), qPrintable(out));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(err), qPrintable(errors));
}

QTEST_GUILESS_MAIN(tst_SetupCommandLine)
#include "tst_setupcommandline.moc"
