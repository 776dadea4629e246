/*
 * Checks LabelValidator both inside a SettingsLineEdit, where refused input shows as missing text,
 * and by calling validate() directly, where Invalid and Intermediate can be told apart. The limit
 * counts UTF-8 bytes, not characters: 39 fit.
 */
#include "cardfixture.h"
#include "labelvalidator.h"
#include "settingslineedit.h"

#include <QtTest>

// What a user can type into a label row: the edit keeps exactly the text the unit can take.
class tst_LabelValidator : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void controlCharactersAreRefused();
};

void tst_LabelValidator::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString euro13 = QString(13, QChar(0x20ac)); // 3 bytes each
    QTest::newRow("plain") << "Camera 1"
                           << "Camera 1";
    QTest::newRow("39 bytes") << QString(39, 'x') << QString(39, 'x');
    QTest::newRow("the 40th byte is refused") << QString(40, 'x') << QString(39, 'x');
    // 13 characters of 3 bytes make exactly 39, so all of them stay.
    QTest::newRow("39 bytes of three-byte characters") << euro13 << euro13;
    // 38 bytes plus a two-byte character would be 40, so the whole character is refused and never
    // split.
    QTest::newRow("a two-byte character past 38 bytes") << QString(38, 'x') + QChar(0xe4) << QString(38, 'x');
    QTest::newRow("leading space") << " Cam"
                                   << "Cam";
    QTest::newRow("trailing space") << "Cam "
                                    << "Cam ";
}

void tst_LabelValidator::typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    SettingsLineEdit edit;
    // The edit becomes the validator's parent and deletes it.
    edit.setValidator(new LabelValidator(&edit));
    edit.show();
    CardTest::retype(&edit, typed);
    QCOMPARE(edit.text(), kept);
    QVERIFY(edit.hasAcceptableInput());
}

void tst_LabelValidator::controlCharactersAreRefused()
{
    LabelValidator validator;
    int pos = 0;
    // validate() takes the text by non-const reference, so each entry is copied into a variable.
    for (QString text : {"Cam\n2", "A\tB", "A\x01"})
        QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
    // An emptied label cannot be saved (a unit's label is never cleared).
    QString text;
    QCOMPARE(validator.validate(text, pos), QValidator::Intermediate);
}

QTEST_MAIN(tst_LabelValidator)
#include "tst_labelvalidator.moc"
