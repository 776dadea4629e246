// The program in another language: the catalogue loaded for the user's
// locale, every entry of every shipped catalogue complete and faithful to its
// source's placeholders, and the dialogs in German with no text cut off
// (pictures of them are written for looking at).

#include "aboutbox.h"
#include "cardpushbutton.h"
#include "commondialog.h"
#include "embeddedfonts.h"
#include "fontstyle.h"
#include "textfit.h"
#include "translations.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One message of a .ts catalogue. Context and source together are the key under which the program
// looks the translation up.
struct Entry {
    QString context;
    QString source;
    QString translation;
    // False when the translation element carries a type attribute, whatever its value:
    // "unfinished", "vanished" and "obsolete" all count as not finished.
    bool finished = true;
};

// Reads the .ts file in one forward pass. *error is written on a failed open or broken XML and
// left alone otherwise, so the caller passes an empty string and tests it first: after an XML
// error the list still holds the messages read so far.
QList<Entry> readCatalogue(const QString &path, QString *error)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    // A context's name comes once, ahead of its messages, so context keeps its value until another
    // name element replaces it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starting afresh keeps a message without a source element from taking over the
            // previous message's source.
            entry = Entry{context, QString(), QString(), true};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read before readElementText, which moves the reader on to
            // the end tag, where the attributes are gone.
            entry.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            // readElementText raises an error on a child element, so a plural message with
            // numerusform children ends the pass and shows up in *error.
            entry.translation = xml.readElementText();
            entries.append(entry);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// Lists the placeholders of a text, sorted, so that a translation may change their order but not
// their kind or number: "%1 of %2" and "%2 von %1" both give %1, %2, while "%1 %1" and "%1"
// differ.
QStringList placeholders(const QString &text)
{
    QStringList found;
    // Digits are taken greedily, so %12 is one placeholder and not %1 followed by a 2; %L1 and %1
    // count as different.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%L?\\d+|%n")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// Finds the translators as direct children of the application, so one with another parent would
// stay. Deleting a QTranslator also takes it out of the application's list, so no separate removal
// is needed.
void removeTranslators()
{
    qDeleteAll(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));
}

} // namespace

class tst_Translations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each data row, so the German texts of one row cannot reach the English row after
    // it.
    void cleanup() { removeTranslators(); }
    void loadsTheUserLanguage_data();
    void loadsTheUserLanguage();
    void cataloguesAreComplete_data();
    void cataloguesAreComplete();
    void germanDialogsShowTheirWholeText_data();
    void germanDialogsShowTheirWholeText();

private:
    QString m_pictures;
};

void tst_Translations::initTestCase()
{
    QVERIFY(EmbeddedFonts::registerAll());
    m_pictures = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots-de"));
    QVERIFY(QDir().mkpath(m_pictures));
}

void tst_Translations::loadsTheUserLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("cancel");
    // clang-format off
    QTest::newRow("German")               << "de_DE" << "de" << "Abbrechen";
    QTest::newRow("Austrian German")      << "de_AT" << "de" << "Abbrechen";
    QTest::newRow("Swiss German")         << "de_CH" << "de" << "Abbrechen";
    QTest::newRow("English")              << "en_GB" << ""   << "Cancel";
    QTest::newRow("French: no catalogue") << "fr_FR" << ""   << "Cancel";
    QTest::newRow("C locale")             << "C"     << ""   << "Cancel";
    // clang-format on
}

void tst_Translations::loadsTheUserLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, loaded);
    QFETCH(QString, cancel);
    const QString language = installTranslations(*qApp, QLocale(locale));
    // The language name may be longer than the expected one: "de_DE" satisfies "de". The empty
    // case needs its own branch because every string starts with the empty string, so startsWith
    // would accept any result.
    QVERIFY2(loaded.isEmpty() ? language.isEmpty() : language.startsWith(loaded), qPrintable(language));
    QWidget window;
    CommonDialog dialog(&window);
    QCOMPARE(dialog.noButton()->text(), cancel);
    // A text the catalogue does not hold stays English, never blank.
    QCOMPARE(QCoreApplication::translate("CommonDialog", "A text no catalogue has"),
             QStringLiteral("A text no catalogue has"));
}

void tst_Translations::cataloguesAreComplete_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(QStringLiteral(TESSARY_TRANSLATIONS_DIR));
    const QStringList files = folder.entryList({QStringLiteral("tessary-setup_*.ts")}, QDir::Files);
    QVERIFY(files.contains(QStringLiteral("tessary-setup_de.ts")));
    for (const QString &name : files)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void tst_Translations::cataloguesAreComplete()
{
    QFETCH(QString, path);
    QString error;
    const QList<Entry> entries = readCatalogue(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!entries.isEmpty());
    // Takes everything after the first underscore: tessary-setup_de.ts gives "de", and a name
    // ending in _pt_BR.ts would give "pt_BR".
    const QString language = QFileInfo(path).completeBaseName().section(QLatin1Char('_'), 1);
    QVERIFY(!installTranslations(*qApp, QLocale(language)).isEmpty());
    for (const Entry &e : entries) {
        const QString where = e.context + QStringLiteral(": \"") + e.source + QLatin1Char('"');
        QVERIFY2(e.finished && !e.translation.isEmpty(), qPrintable(where + QStringLiteral(" is not translated")));
        QVERIFY2(placeholders(e.translation) == placeholders(e.source),
                 qPrintable(where + QStringLiteral(" has other placeholders in its translation")));
        QVERIFY2(e.translation.count(QLatin1Char('\n')) == e.source.count(QLatin1Char('\n')),
                 qPrintable(where + QStringLiteral(" has another number of lines in its translation")));
        // What the program shows is the catalogue's text.
        QCOMPARE(QCoreApplication::translate(qPrintable(e.context), qPrintable(e.source)), e.translation);
    }
}

void tst_Translations::germanDialogsShowTheirWholeText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("question") << "yesno";
    QTest::newRow("notice") << "close";
    QTest::newRow("long notice") << "long";
    QTest::newRow("about") << "about";
}

void tst_Translations::germanDialogsShowTheirWholeText()
{
    QFETCH(QString, mode);
    QCOMPARE(installTranslations(*qApp, QLocale(QStringLiteral("de_DE"))), QStringLiteral("de_DE"));
    QWidget window;
    window.resize(800, 500);
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(0x1f, 0x1f, 0x1f));
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    QWidget *shown = &window;
    // Declared after window so that it is destroyed first and leaves its parent's list of
    // children; the other way round the box would be deleted twice. It sits outside the branch
    // because shown still points to it at the end.
    std::unique_ptr<AboutBox> about;
    if (mode == QLatin1String("about")) {
        about = std::make_unique<AboutBox>(&window);
        about->setTitle(QStringLiteral("Tessary Setup"));
        about->setVersion(QStringLiteral("2.1.1"));
        about->setYear(QStringLiteral("2026"));
        about->show();
        shown = about.get();
        // The About box paints its texts into fixed boxes; each must hold its text.
        const QFontMetrics notice(fontForStyle(Regular11));
        const QRect room(0, 220, about->width(), 40);
        // Without a word-wrap flag the text breaks just at its own newlines, so a line that is too
        // wide gives a rectangle that sticks out of room on both sides and contains() fails.
        const QRect used = notice.boundingRect(room, Qt::AlignCenter, about->copyrightNotice());
        QVERIFY2(room.contains(used), qPrintable(about->copyrightNotice()));
        QVERIFY(about->copyrightNotice().contains(QStringLiteral("Alle Rechte vorbehalten.")));
    } else {
        auto *dialog = new CommonDialog(&window);
        // The long one is what loading a label set for the other model says: five lines.
        dialog->setTitleAndMessage(
            QStringLiteral("Firmware aktualisieren?"),
            mode == QLatin1String("long")
                ? QStringLiteral("Zeile 5 von „Studio A, Beschriftungen für die Sendung am Abend.txt“ kann nicht "
                                 "verwendet werden: das Tessary 4 hat keinen Eingang 5, nur die Eingänge 1 bis 4; "
                                 "der Beschriftungssatz ist vielleicht für ein anderes Modell. 11 weitere Zeilen "
                                 "können ebenfalls nicht verwendet werden. Es wurde nichts geladen.")
                : QStringLiteral("Die Firmware des Geräts „Rack A“ ist älter als die dieses Programms."));
        // The buttons' own texts, as a caller that keeps them shows them.
        if (mode == QLatin1String("yesno"))
            dialog->showYesNo(dialog->noButton()->text(), dialog->yesButton()->text());
        else
            dialog->showClose(dialog->closeButton()->text());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList clipped = clippedTexts(dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        // The buttons stay below the message's last line, however many lines it has.
        const QLabel *message = dialog->messageLabel();
        // Measures the wrapped height at the label's real width. The height of 10000 is no limit
        // but room to spare, so the result is the full height of the text even where the label
        // itself is lower.
        const QRect text = message->fontMetrics().boundingRect(
            QRect(0, 0, message->width(), 10000), int(message->alignment()) | Qt::TextWordWrap, message->text());
        for (QAbstractButton *button : dialog->findChildren<CardPushButton *>()) {
            if (button->isVisibleTo(dialog))
                QVERIFY2(button->y() >= message->y() + text.height(),
                         qPrintable(QStringLiteral("%1 at %2, text to %3")
                                        .arg(button->text())
                                        .arg(button->y())
                                        .arg(message->y() + text.height())));
        }
        for (QAbstractButton *button : dialog->findChildren<CardPushButton *>()) {
            if (button->isVisibleTo(dialog))
                QVERIFY2(button->text() != QLatin1String("Cancel") && button->text() != QLatin1String("Accept")
                             && button->text() != QLatin1String("Close"),
                         qPrintable(button->text()));
        }
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // mode is also the file name, so each row writes its own picture, such as yesno.png, and a
    // picture that cannot be written fails the row.
    QVERIFY(shown->grab().save(QDir(m_pictures).filePath(QStringLiteral("%1.png").arg(mode))));
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
