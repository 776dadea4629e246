#pragma once
// The program's texts in the user's language: the embedded catalogue of the
// first of the user's languages that has one, and Qt's own catalogue for the
// texts of its standard widgets. A text without a translation stays English.

#include <QLocale>
#include <QString>

class QCoreApplication;

// Installs the catalogues on the application (which owns them) and returns
// the language loaded, such as "de", or an empty text when none of the
// locale's languages has a catalogue and everything stays English.
QString installTranslations(QCoreApplication &app, const QLocale &locale = QLocale());
