/*
 * Runs RuntimeLibrary through one table: a library and a function name go in, and either the
 * function works when called or the problem text names what is lacking. The constructor gets the
 * library, resolve() then fills a typed pointer, and isOpen() and problem() are read only after
 * both.
 */
#include "runtimelibrary.h"

#include <QtTest>

#include <cstring>

// A library opened at run time: what is found works, and what is not is named
// in one problem, never a pointer to nothing called later.
class tst_RuntimeLibrary : public QObject {
    Q_OBJECT

private slots:
    void opensAndNamesWhatIsMissing_data();
    void opensAndNamesWhatIsMissing();
};

void tst_RuntimeLibrary::opensAndNamesWhatIsMissing_data()
{
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("problem");

    QTest::newRow("present") << QByteArray("libc.so.6") << QByteArray("strlen") << QString();
    QTest::newRow("a function it lacks") << QByteArray("libc.so.6") << QByteArray("tessary_no_such_function")
                                         << QString("libc.so.6 has no tessary_no_such_function");
    QTest::newRow("no such library") << QByteArray("libtessary-not-installed.so.9") << QByteArray("strlen")
                                     << QString("libtessary-not-installed.so.9");
}

void tst_RuntimeLibrary::opensAndNamesWhatIsMissing()
{
    QFETCH(QByteArray, soname);
    QFETCH(QByteArray, function);
    QFETCH(QString, problem);

    RuntimeLibrary library(soname.constData());
    // Starts as null so that the check below shows a failed resolve() leaves no pointer behind.
    // The type is taken from std::strlen, so the call to it needs no cast.
    decltype(&std::strlen) length = nullptr;
    library.resolve(length, function.constData());
    if (problem.isEmpty()) {
        QVERIFY2(library.isOpen(), library.problem().c_str());
        QVERIFY(length);
        QCOMPARE(length("four"), size_t(4));
        return;
    }
    // A library that is there but lacks the function must count as not open too, so one isOpen()
    // after resolve() covers both failures.
    QVERIFY(!library.isOpen());
    QVERIFY(!length);
    QVERIFY2(QString::fromStdString(library.problem()).contains(problem), library.problem().c_str());
}

QTEST_GUILESS_MAIN(tst_RuntimeLibrary)
#include "tst_runtimelibrary.moc"
