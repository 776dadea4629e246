/*
 * Runs the label-set functions of a card against a simulated unit: saving writes what the rows
 * show, loading fills the rows, and the unit gets the labels only when the tabs are applied. The
 * tests therefore compare three places, the file, the rows and the unit's own labels. Problems and
 * notices arrive through the problemReported signal, with a title and a message, and through an
 * overlay dialog over the card. Settings go to a temporary folder kept for the whole run, while
 * the folder for files is new for each test and each table row. The command-line tool is run
 * against the same simulated units to check that both sides understand each other's files.
 */
#include "../tools/ctlrunner.h"
#include "cardfixture.h"
#include "cardpagefixture.h"
#include "cardpopupmenu.h"
#include "cardpushbutton.h"
#include "commondialog.h"
#include "flatimagebutton.h"
#include "groupcontroller.h"
#include "labelsetcontroller.h"
#include "labelsettings.h"
#include "smalldisk.h"
#include "unitfixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// Before any thread starts: the full disks of these tests are mounted here only.
[[maybe_unused]] static const bool s_privateMounts = SmallDisk::enterPrivateMountNamespace();

using namespace Patchora;
using UnitTest::waitUntil;

namespace {

// Returns a marker text on failure, so that a missing file cannot pass for an empty one in a
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces any earlier content, and reports a short write as failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The label tabs of one unit's card and the label-set functions over them.
struct Card {
    // Members are destroyed in reverse order: the page goes first, then the connection that its
    // tabs were given as a plain pointer, and the unit last. Moving these lines would let a tab
    // outlive its connection.
    UnitTest::Unit unit;
    std::unique_ptr<TessaryNetworkConnection> connection;
    QWidget page;
    LabelSettings *sources = nullptr;
    // Stays null when the unit does not let this connection change output labels, so users of it
    // have to check first.
    LabelSettings *views = nullptr;
    LabelSetController *labelSets = nullptr;

    // When the connection fails, the three pointers stay null, which is why tests check
    // card.connection before anything else. The spec names the first ports: "input-labels=Cam
    // 1|Cam 2" sets two inputs, and the rest keep names such as "Input 3".
    explicit Card(int inputs, const QString &spec = QString()) : unit(inputs, spec)
    {
        connection = unit.connect();
        if (!connection)
            return;
        page.resize(620, 700);
        sources = new LabelSettings(connection.get(), Input, &page);
        // Both values are bit masks; the tab exists only if the bit of this connection's channel
        // is among those allowed to label outputs.
        if (connection->outputLabelAccess() & connection->accessChannel())
            views = new LabelSettings(connection.get(), Output, &page);
        labelSets = new LabelSetController(&page, connection.get(), sources, views);
        page.show();
    }
    // Gives what the user sees, including edits not sent yet. A null tab yields an empty list,
    // because the loop tests the pointer first.
    QStringList rows(LabelSettings *tab) const
    {
        QStringList texts;
        for (int i = 0; tab && i < tab->controller()->rowCount(); ++i)
            texts << tab->controller()->rowText(i);
        return texts;
    }
    // Asks the simulated unit and not the tabs, so it shows what has really arrived there.
    QStringList unitLabels(PortGroup group)
    {
        QStringList texts;
        for (int i = 0; i < connection->portCount(group); ++i)
            texts << unit.label(group, i);
        return texts;
    }
    // Goes through the row's edit field, as typing would, so the tab notices the change by its
    // usual path.
    void type(LabelSettings *tab, int index, const QString &text)
    {
        CardTest::retype(tab->controller()->edit(index), text);
    }
    // Sends the pending rows of both tabs and waits for the connection to settle. Reading the
    // unit's labels without this wait could still give the old ones.
    bool applyAndWait()
    {
        sources->applyChanges();
        if (views)
            views->applyChanges();
        return UnitTest::settled(*connection);
    }
};

// The simulator's port differs between units, so the command-line tool has to be told which one to
// use.
QString portArgument(Card &card)
{
    return QString::number(card.unit.sim->port());
}

} // namespace

class tst_LabelSetController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void saveWritesWhatTheRowsShow();
    void loadFillsTheRowsAndOnlySaveSendsThem();
    void roundTripsWithTheCommandLine_data();
    void roundTripsWithTheCommandLine();
    void labelSetOfTheOtherModelLoadsWhatFits_data();
    void labelSetOfTheOtherModelLoadsWhatFits();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void unreadableFiles_data();
    void unreadableFiles();
    void saveWhereItCannotBeWritten_data();
    void saveWhereItCannotBeWritten();
    void failedSaveKeepsWhatWasThere_data();
    void failedSaveKeepsWhatWasThere();
    void unwritableSettingsAreTold();
    void dialogsRememberTheFolder();
    void menuOptions();
    void menuOfTheCard_data();
    void menuOfTheCard();

private:
    // Holds the settings store and must last for the whole run, since the path is set only once.
    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Redirects the settings store before the first QSettings is made; otherwise the tests would read
// and clear the settings of the user who runs them.
void tst_LabelSetController::initTestCase()
{
    registerMetaTypes();
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

// Runs before each test and each table row. Replacing the pointer deletes the former folder with
// its files, and clearing the settings makes each test start without a remembered folder.
void tst_LabelSetController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QSettings(QStringLiteral("Corvantide Design"), QStringLiteral("Tessary Setup")).clear();
}

// Row indexes start at 0 and ports in the file at 1, so the text typed into row 1 appears as
// "Input, 2".
void tst_LabelSetController::saveWritesWhatTheRowsShow()
{
    Card card(16, "input-labels=Cam 1|Cam 2");
    QVERIFY(card.connection);
    card.type(card.sources, 1, "Wide, left");
    card.type(card.sources, 2, "\"Quoted\" start");
    card.type(card.sources, 3, QString::fromUtf8("Say \"hi\" \xc3\xa4"));
    card.type(card.sources, 4, "");
    card.type(card.views, 17, "Audio out  ");
    const QString path = m_dir->filePath("set.txt");
    QVERIFY(card.labelSets->saveLabelSet(path));
    // A label is quoted if it holds a comma or begins with a quote, and quotes inside a quoted
    // label are doubled. Quotes further in need none of this: Say "hi" is written as it stands.
    QByteArray expected = "Input, 1, Cam 1\n"
                          "Input, 2, \"Wide, left\"\n"
                          "Input, 3, \"\"\"Quoted\"\" start\"\n"
                          "Input, 4, Say \"hi\" \xc3\xa4\n";
    // Starts at 6 because the label of input 5 was emptied, and an empty row gets no line in the
    // file.
    for (int i = 6; i <= 16; ++i)
        expected += QByteArray("Input, ") + QByteArray::number(i) + ", Input " + QByteArray::number(i) + "\n";
    for (int i = 1; i <= 16; ++i)
        expected += QByteArray("Output, ") + QByteArray::number(i) + ", View " + QByteArray::number(i) + "\n";
    // Output 18 was typed with two trailing spaces, which are gone in the file.
    expected += "Output, 17, Solo\nOutput, 18, Audio out\n";
    QCOMPARE(readAll(path), expected);
    // Saving sends nothing.
    QCOMPARE(card.unit.label(Input, 1), QString("Cam 2"));
}

// Follows one file through three stages: shown in the rows, dropped again by reverting, then
// loaded once more and sent.
void tst_LabelSetController::loadFillsTheRowsAndOnlySaveSendsThem()
{
    Card card(16);
    QVERIFY(card.connection);
    const QString path = m_dir->filePath("set.txt");
    // The lines cover quoting, padding, ports out of order, text outside ASCII and a blank line in
    // the middle. The empty label for input 5 must end up as "Input 5" and not as a blank row.
    QVERIFY(writeAll(path, "Input, 2, \"Wide, left\"\n"
                           "Input, 3,   Padded   \n"
                           "Output, 17, \"\"\"Q\"\" solo\"\n"
                           "Output, 1, \xe6\x97\xa5\xe6\x9c\xac\n"
                           "\n"
                           "Input, 5, \"\"\n"));
    QVERIFY(card.labelSets->loadLabelSet(path));
    QCOMPARE(card.rows(card.sources).mid(0, 5), (QStringList{"Input 1", "Wide, left", "Padded", "Input 4", "Input 5"}));
    QCOMPARE(card.rows(card.views).at(16), QString("\"Q\" solo"));
    QCOMPARE(card.rows(card.views).at(0), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"));
    QCOMPARE(card.sources->status(), int(SettingsTab::Changed));
    QCOMPARE(card.views->status(), int(SettingsTab::Changed));
    // A file that loads completely raises no dialog.
    QVERIFY(!card.labelSets->problemDialog());
    QCOMPARE(card.unit.label(Input, 1), QString("Input 2")); // not sent yet

    // Cancel shows the unit's labels again; loading again and saving sends them.
    card.sources->revertChanges();
    card.views->revertChanges();
    QCOMPARE(card.rows(card.sources).at(1), QString("Input 2"));
    QVERIFY(card.labelSets->loadLabelSet(path));
    QVERIFY(card.applyAndWait());
    QCOMPARE(card.unit.label(Input, 1), QString("Wide, left"));
    QCOMPARE(card.unit.label(Input, 2), QString("Padded"));
    QCOMPARE(card.unit.label(Output, 16), QString("\"Q\" solo"));
    // Compares raw bytes: the unit must hold the same six UTF-8 bytes as the file.
    QCOMPARE(card.unit.state().label(Output, 0), QByteArray("\xe6\x97\xa5\xe6\x9c\xac"));
    QCOMPARE(card.unit.label(Input, 4), QString("Input 5"));
}

void tst_LabelSetController::roundTripsWithTheCommandLine_data()
{
    QTest::addColumn<int>("inputs");
    QTest::newRow("16-input") << 16;
    QTest::newRow("4-input") << 4;
}

// Takes labels from one unit to a second by tool export and card load, then to a third by card
// save and tool import. On a unit whose card has no views tab, only the inputs are compared.
void tst_LabelSetController::roundTripsWithTheCommandLine()
{
    QFETCH(int, inputs);
    // Accents, quotes in the middle and a label wholly in quotes are the cases in which two
    // separate writers of the format are most likely to differ.
    Card from(inputs, QString::fromUtf8("input-labels=Cam 1|Caf\xc3\xa9|Q \"x\",output-labels=Big|\"Solo\""));
    Card to(inputs);
    QVERIFY(from.connection && to.connection);
    // Adds a label with both a comma and a leading quote. It is sent over the connection, so the
    // test waits until the unit has it before exporting.
    from.connection->setLabels(Input, {{3, "\"Wide\", left"}});
    QVERIFY(waitUntil([&] { return from.unit.label(Input, 3) == "\"Wide\", left"; }));

    // What the command line exports, the card loads.
    const QString exported = m_dir->filePath("exported.txt");
    // The tool talks to the simulated unit itself, so its output does not depend on the card's
    // code path.
    const CtlTest::Run run = CtlTest::run({"labels", "export", "127.0.0.1", "--port", portArgument(from), exported});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(to.labelSets->loadLabelSet(exported));
    QCOMPARE(to.rows(to.sources), from.unitLabels(Input));
    if (to.views)
        QCOMPARE(to.rows(to.views), from.unitLabels(Output));
    // Only after applying can the second unit's labels match those of the first.
    QVERIFY(to.applyAndWait());
    QCOMPARE(to.unitLabels(Input), from.unitLabels(Input));

    // What the card saves (with an edit not on its unit yet), the command line imports.
    from.type(from.sources, 0, QString::fromUtf8("Edited \xe2\x82\xac"));
    const QString saved = m_dir->filePath("saved.txt");
    QVERIFY(from.labelSets->saveLabelSet(saved));
    Card third(inputs);
    QVERIFY(third.connection);
    const CtlTest::Run back = CtlTest::run({"labels", "import", "127.0.0.1", "--port", portArgument(third), saved});
    QVERIFY2(back.status == 0, qPrintable(back.err));
    // Compared with the rows and not with the first unit: its input 1 still says "Cam 1" there,
    // while the file holds the edited text.
    QCOMPARE(third.unitLabels(Input), from.rows(from.sources));
    if (from.views)
        QCOMPARE(third.unitLabels(Output), from.rows(from.views));
}

// Each row gives a unit size, a file and a part of the message it must cause. Several files begin
// with a correct line, to show that a later error keeps that one out as well.
void tst_LabelSetController::badFilesChangeNothing_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("said");
    QTest::newRow("two fields") << 16 << QByteArray("Input, 1, A\nInput, 2\n") << "Line 2 of";
    // The group word must match in case: "input" is an error, not another spelling of "Input".
    QTest::newRow("group in lower case") << 16 << QByteArray("Input, 1, A\ninput, 2, B\n") << "Line 2 of";
    QTest::newRow("port 0") << 16 << QByteArray("Input, 0, A\n") << "Line 1 of";
    QTest::newRow("port not a number") << 16 << QByteArray("Input, 1, A\nOutput, one, B\n") << "Line 2 of";
    QTest::newRow("the first bad line is named")
        << 16 << QByteArray("Input, 1, A\nInput, 2\nInput, 0, C\n") << "Line 2 of \"bad.txt\" cannot be read";
    // The lines are well formed, but input 5 and output 19 do not exist on a 4-input unit, so
    // nothing is left to load.
    QTest::newRow("only ports the unit lacks") << 4 << QByteArray("Input, 5, E\nOutput, 19, A\n")
                                               << "None of the labels in \"bad.txt\" is for a port this Tessary 4 has";
    QTest::newRow("label too long") << 16 << QByteArray("Input, 1, ") + QByteArray(40, 'x') + "\n"
                                    << "40 bytes long in UTF-8";
    // The literal is split because a hex escape takes as many hex digits as follow; "\x01B" would
    // be read as one escape, swallowing the B.
    QTest::newRow("control character") << 16
                                       << QByteArray("Input, 1, A\x01"
                                                     "B\n")
                                       << "control character";
    QTest::newRow("no labels at all") << 16 << QByteArray("\n\n") << "holds no labels";
    // 2 << 20 is 2,097,152 bytes, or 2 MiB, without a single line break.
    QTest::newRow("too large") << 16 << QByteArray(2 << 20, 'a') << "too large to be a label set";
}

void tst_LabelSetController::labelSetOfTheOtherModelLoadsWhatFits_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("sources"); // the first four rows afterwards
    QTest::addColumn<QString>("said");        // empty: nothing is said
    // A full set for the larger model: 16 inputs and 18 outputs, 34 labels in all.
    QByteArray sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen += "Input, " + QByteArray::number(i) + ", Cam " + QByteArray::number(i) + "\n";
    for (int i = 1; i <= 18; ++i)
        sixteen += "Output, " + QByteArray::number(i) + ", View " + QByteArray::number(i) + "\n";
    // Of the 34 labels the 4 inputs that exist are loaded. The other 12 inputs and the 18 outputs,
    // which this card does not label, make the 30 left out.
    QTest::newRow("Tessary 16 set on a Tessary 4")
        << 4 << sixteen << QStringList{"Cam 1", "Cam 2", "Cam 3", "Cam 4"}
        << "4 labels of \"set.txt\" were loaded; press Save to send them to the unit. 30 labels for ports this "
           "Tessary 4 does not have or does not label here were left out.";
    // One label on each side checks the singular wording of both sentences.
    QTest::newRow("a 19th view on a Tessary 16")
        << 16 << QByteArray("Input, 2, Two\nOutput, 19, A\n") << QStringList{"U1", "Two", "U3", "U4"}
        << "1 label of \"set.txt\" was loaded; press Save to send it to the unit. 1 label for a port this "
           "Tessary 16 does not have was left out.";
    // A smaller set fits completely, so nothing is reported, and inputs 2 and 3, which the file
    // does not mention, keep their labels.
    QTest::newRow("Tessary 4 set on a Tessary 16")
        << 16 << QByteArray("Input, 1, A\nInput, 4, D\n") << QStringList{"A", "U2", "U3", "D"} << QString();
}

// A file that fits only in part still counts as loaded: the call returns true, and the message
// says what was left out.
void tst_LabelSetController::labelSetOfTheOtherModelLoadsWhatFits()
{
    QFETCH(int, inputs);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, sources);
    QFETCH(QString, said);
    Card card(inputs, "input-labels=U1|U2|U3|U4");
    QVERIFY(card.connection);
    const QString path = m_dir->filePath("set.txt");
    QVERIFY(writeAll(path, content));
    QSignalSpy problems(card.labelSets, &LabelSetController::problemReported);
    QVERIFY(card.labelSets->loadLabelSet(path));
    QCOMPARE(card.rows(card.sources).mid(0, 4), sources);
    QCOMPARE(card.sources->status(), int(SettingsTab::Changed));
    if (said.isEmpty()) {
        QCOMPARE(problems.size(), 0);
    } else {
        QCOMPARE(problems.size(), 1);
        // The signal's first argument is the title and its second the message, hence at(1).
        QCOMPARE(problems.first().at(1).toString(), said);
    }
    // Nothing reaches the unit before Save.
    QCOMPARE(card.unit.label(Input, 0), QString("U1"));
    QVERIFY(card.applyAndWait());
    QCOMPARE(card.unit.label(Input, 0), sources.first());
}

// Loading is all or nothing: one bad line leaves each row as it was and the tab without changes to
// save.
void tst_LabelSetController::badFilesChangeNothing()
{
    QFETCH(int, inputs);
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    Card card(inputs, "input-labels=U1|U2|U3|U4");
    QVERIFY(card.connection);
    // Taken before the load, as the reference for rows that must not move.
    const QStringList before = card.rows(card.sources);
    const QString path = m_dir->filePath("bad.txt");
    QVERIFY(writeAll(path, content));
    QSignalSpy problems(card.labelSets, &LabelSetController::problemReported);
    QVERIFY(!card.labelSets->loadLabelSet(path));
    QCOMPARE(problems.size(), 1);
    const QString message = problems.first().at(1).toString();
    QVERIFY2(message.contains(said), qPrintable(message));
    QVERIFY2(message.endsWith("Nothing was loaded."), qPrintable(message));
    QCOMPARE(card.rows(card.sources), before);
    QCOMPARE(card.sources->status(), int(SettingsTab::Unchanged));
    // The overlay over the card tells it, and its Close button takes it away.
    CommonDialog *dialog = card.labelSets->problemDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->messageLabel()->text(), message);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    // The overlay need not be gone as soon as the click returns, so the check waits and lets
    // events run.
    QVERIFY(waitUntil([&] { return !card.labelSets->problemDialog(); }));
}

void tst_LabelSetController::unreadableFiles_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("no such file") << "missing.txt";
    QTest::newRow("a folder") << "folder";
    // Refused without waiting: no writer ever comes, and the device never ends.
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("an endless device") << "/dev/zero";
}

// Tries to load from a path that gives no usable file and expects a refusal that names it. The
// FIFO and the endless device would block or flood a plain read, so this test returning at all is
// part of the check.
void tst_LabelSetController::unreadableFiles()
{
    QFETCH(QString, where);
    Card card(4);
    QVERIFY(card.connection);
    // The folder and the FIFO are made for each row, though only one row uses each of them.
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath("fifo")).constData(), 0600) == 0);
    QSignalSpy problems(card.labelSets, &LabelSetController::problemReported);
    // QTemporaryDir::filePath() takes relative names only, so an absolute path such as that of the
    // device is passed on unchanged.
    QVERIFY(!card.labelSets->loadLabelSet(where.startsWith('/') ? where : m_dir->filePath(where)));
    QCOMPARE(problems.size(), 1);
    const QString message = problems.first().at(1).toString();
    QVERIFY2(message.startsWith("Cannot read the label set") && message.contains(where)
                 && message.endsWith("Nothing was loaded."),
             qPrintable(message));
    QCOMPARE(card.sources->status(), int(SettingsTab::Unchanged));
}

void tst_LabelSetController::saveWhereItCannotBeWritten_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("folder that does not exist") << "missing/set.txt";
    QTest::newRow("a folder") << "folder";
}

// The target is a path in a missing folder or a folder itself; in both cases saving must fail with
// one message and leave nothing behind.
void tst_LabelSetController::saveWhereItCannotBeWritten()
{
    QFETCH(QString, where);
    Card card(4);
    QVERIFY(card.connection);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QSignalSpy problems(card.labelSets, &LabelSetController::problemReported);
    QVERIFY(!card.labelSets->saveLabelSet(m_dir->filePath(where)));
    QCOMPARE(problems.size(), 1);
    const QString message = problems.first().at(1).toString();
    QVERIFY2(message.contains(where) && message.endsWith("Nothing was written."), qPrintable(message));
    // No file, and no half-written one beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"folder"});
    // An attempt to save onto the folder must not leave a file inside it either.
    QVERIFY(QDir(m_dir->filePath("folder")).isEmpty());
}

// The targets exist already, and the message must give the actual reason for each, either the kind
// of file or the system's own error text.
void tst_LabelSetController::failedSaveKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a FIFO") << "fifo"
                            << "it is a FIFO (named pipe), not a regular file";
    QTest::newRow("a device") << "device"
                              << "it is a character device, not a regular file";
    QTest::newRow("a label set on a full disk") << "full disk"
                                                << "No space left on device";
}

// Records what stands at the path, lets the save fail, and then checks that the same thing is
// still there.
void tst_LabelSetController::failedSaveKeepsWhatWasThere()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    Card card(16, "input-labels=Cam 1|Cam 2");
    QVERIFY(card.connection);
    // The target gets a folder of its own, so that the small disk can be mounted over it and
    // leftovers can be counted.
    const QString folder = m_dir->filePath("disk");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/rack.txt";
    const QByteArray name = QFile::encodeName(path);
    const QByteArray kept = "Input, 1, Old 1\n";
    std::unique_ptr<SmallDisk> disk;
    if (kind == "full disk") {
        // Mounted before the label set is written, since a file created earlier would be hidden
        // beneath the mount.
        disk = std::make_unique<SmallDisk>(folder, 64);
        if (!disk->mounted())
            QSKIP(qPrintable(disk->problem()));
        // The old label set goes in first and the disk is filled afterwards; the other way round
        // there would be no room for it.
        QVERIFY(writeAll(path, kept));
        QVERIFY(disk->fill());
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    } else if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) { // a null device of the test's own
        // Making a device node needs rights that an ordinary user lacks, so the row is skipped
        // there.
        QSKIP("no device can be made here");
    }
    struct stat before;
    // lstat() looks at the entry itself without opening it, which also works on a FIFO that has no
    // writer.
    QCOMPARE(::lstat(name.constData(), &before), 0);

    QSignalSpy problems(card.labelSets, &LabelSetController::problemReported);
    QVERIFY(!card.labelSets->saveLabelSet(path));
    QCOMPARE(problems.size(), 1);
    const QString message = problems.first().at(1).toString();
    QVERIFY2(message.contains(said) && message.endsWith("Nothing was written."), qPrintable(message));
    CommonDialog *dialog = card.labelSets->problemDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->messageLabel()->text(), message);
    struct stat after;
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // st_mode holds the file type as well as the permissions, so a FIFO replaced by a regular file
    // would be noticed. st_rdev does the same for the number of the device.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    if (kind == "full disk")
        QCOMPARE(readAll(path), kept);
    // QDir lists FIFOs and devices only with the System filter, and Hidden brings out a leftover
    // temporary file whose name starts with a dot. One entry is expected, or two on the full disk,
    // where the filling adds one.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), kind == "full disk" ? 2 : 1);
}

// Saving the label set and remembering its folder are separate steps: the first must succeed here
// although the second fails, and the user is told about the second.
void tst_LabelSetController::unwritableSettingsAreTold()
{
    // A file where the settings store wants its folder: the store cannot be written.
    const QString blocker = QDir(m_settings.path()).filePath("Corvantide Design");
    // This can be written only while no folder of that name exists. Slots run in the order of
    // their declaration, and dialogsRememberTheFolder(), which stores a folder and so creates it,
    // comes later.
    QVERIFY(writeAll(blocker, "not a folder"));
    Card card(16);
    QVERIFY(card.connection);
    card.labelSets->onMenuOption(LabelSetController::SaveLabelSet);
    QFileDialog *dialog = card.labelSets->fileDialog();
    QVERIFY(dialog);
    const QString path = m_dir->filePath("mine.txt");
    dialog->selectFile(path);
    // QFileDialog makes accept() protected, but it is public in QDialog. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept();
    QVERIFY(QFile::exists(path)); // the label set itself was written
    CommonDialog *told = card.labelSets->problemDialog();
    QVERIFY(told && told->isVisible());
    QVERIFY2(told->messageLabel()->text().contains("next label-set dialog will not start in this folder"),
             qPrintable(told->messageLabel()->text()));
    // The settings path is shared by the whole run, so a blocker left behind would stop later
    // tests from storing a folder.
    QVERIFY(QFile::remove(blocker));
}

// Walks through a first save, a later load and the removal of the controller, checking each time
// where the dialog starts and what is remembered.
void tst_LabelSetController::dialogsRememberTheFolder()
{
    Card card(16);
    QVERIFY(card.connection);
    // Holds because init() cleared the store just before.
    QCOMPARE(LabelSetController::storedFolder(), QString());

    card.labelSets->onMenuOption(LabelSetController::SaveLabelSet);
    QFileDialog *dialog = card.labelSets->fileDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList{"Tessary Label Set (*.txt)"});
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // The first one: the documents folder (not the program's working folder), the unit's name.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(LabelSetController::firstFolder()).canonicalPath());
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), card.connection->name() + ".txt");
    QVERIFY(QDir(m_dir->path()).mkdir("sets"));
    const QString path = m_dir->filePath("sets/mine.txt");
    dialog->selectFile(path);
    // Created after the dialog has opened, so it counts only what accepting the dialog reports.
    QSignalSpy told(card.labelSets, &LabelSetController::problemReported);
    static_cast<QDialog *>(dialog)->accept();
    // The controller lets go of the dialog as soon as it is accepted, so another one can be
    // opened.
    QVERIFY(!card.labelSets->fileDialog());
    QVERIFY(QFile::exists(path));
    // Saved, and said so.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().at(0).toString(), QString("Label set saved"));
    QVERIFY2(told.first().at(1).toString().endsWith("labels were saved to \"mine.txt\"."),
             qPrintable(told.first().at(1).toString()));
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link.
    const QString folder = QDir(m_dir->filePath("sets")).canonicalPath();
    QCOMPARE(LabelSetController::storedFolder(), folder);
    // Reads the store directly, which fixes the key under which the folder is kept between program
    // runs.
    QCOMPARE(QSettings("Corvantide Design", "Tessary Setup").value("settingsPath").toString(), folder);

    // The next dialog starts there; a file that cannot be used still moves the folder.
    card.labelSets->onMenuOption(LabelSetController::LoadLabelSet);
    dialog = card.labelSets->fileDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), folder);
    // A line with one field cannot be read, so the load will fail.
    QVERIFY(writeAll(m_dir->filePath("broken.txt"), "Input\n"));
    dialog->selectFile(m_dir->filePath("broken.txt"));
    static_cast<QDialog *>(dialog)->accept();
    QVERIFY(card.labelSets->problemDialog());
    // The remembered folder has moved up from "sets" to its parent, although nothing was loaded
    // from there.
    QCOMPARE(LabelSetController::storedFolder(), QDir(m_dir->path()).canonicalPath());

    // A dialog still open when the card goes is closed with it.
    card.labelSets->openLabelSetDialog(true);
    // A QPointer turns null when its object is destroyed, so it can be tested after the delete.
    QPointer<QFileDialog> open = card.labelSets->fileDialog();
    QVERIFY(open && open->isVisible());
    // card.labelSets dangles from here on and must not be used again in this test.
    delete card.labelSets;
    QVERIFY(!open);
}

// Resetting changes only the rows, as loading does: both tabs have something to save, while the
// unit still says "A".
void tst_LabelSetController::menuOptions()
{
    Card card(16, "input-labels=A|B");
    QVERIFY(card.connection);
    // 7 belongs to none of the entries, and such a number must not open a dialog.
    card.labelSets->onMenuOption(7);
    QVERIFY(!card.labelSets->fileDialog());
    card.labelSets->onMenuOption(LabelSetController::ResetLabels);
    QCOMPARE(card.rows(card.sources).first(), QString("Input 1"));
    // The last two views have names of their own, at rows 16 and 17, and do not follow the "View
    // n" pattern.
    QCOMPARE(card.rows(card.views).at(16), QString("Solo"));
    QCOMPARE(card.rows(card.views).at(17), QString("Audio"));
    QCOMPARE(card.sources->status(), int(SettingsTab::Changed));
    QCOMPARE(card.views->status(), int(SettingsTab::Changed));
    QCOMPARE(card.unit.label(Input, 0), QString("A"));
}

void tst_LabelSetController::menuOfTheCard_data()
{
    QTest::addColumn<int>("inputs");
    QTest::newRow("16-input") << 16;
    QTest::newRow("4-input") << 4;
}

// Uses the complete card page with its footer menu, to check that the menu entries reach the
// label-set controller and that the card's own Save sends the result.
void tst_LabelSetController::menuOfTheCard()
{
    QFETCH(int, inputs);
    UnitTest::CardPage card(inputs);
    QVERIFY(card.page);
    CardPopupMenu *menu = card.page->footer()->menu();
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    // The order of the entries counts as well as their names.
    QCOMPARE(entries, (QStringList{"Save Label Set", "Load Label Set", "Reset Labels"}));
    QVERIFY(card.page->footer()->settingsButton()->isVisible());

    // Load Label Set from the menu, then Save on the card: the unit gets the file's labels.
    const QString path = m_dir->filePath("menu.txt");
    QVERIFY(writeAll(path, "Input, 4, From the menu\n"));
    // Entries are found by tag, so this does not depend on their position or text.
    menu->actionForTag(TessarySettingsPage::LoadLabelSet)->trigger();
    QFileDialog *dialog = card.page->labelSetController()->fileDialog();
    QVERIFY(dialog);
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
    auto *sources = card.tab<LabelSettings>(0);
    QCOMPARE(sources->labelText(Input, 3), QString("From the menu"));
    // The row has changed, but the unit keeps its old label until Save.
    QCOMPARE(card.unit.label(Input, 3), QString("Input 4"));

    // The reset replaces the loaded text, which is why the file is loaded once more before saving.
    menu->actionForTag(TessarySettingsPage::ResetLabels)->trigger();
    QCOMPARE(sources->labelText(Input, 3), QString("Input 4"));
    QVERIFY(card.page->labelSetController()->loadLabelSet(path));
    // Presses Save on the card and waits for the outcome, so the unit can be read on the next
    // line.
    QVERIFY(card.press(true));
    QCOMPARE(card.unit.label(Input, 3), QString("From the menu"));
}

QTEST_MAIN(tst_LabelSetController)
#include "tst_labelsetcontroller.moc"
