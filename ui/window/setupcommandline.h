#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// The command line of tessary-setup: --help, --version and any number of
// --add ADDRESS, each asked for a unit at start-up as "Find a Tessary" does.
class SetupCommandLine {
public:
    enum Outcome { Run, ShowHelp, ShowVersion, Error };

    // Reads the arguments (the program name first); an address that is not a
    // usable dotted IPv4 address is an Error with a sentence in errorText().
    Outcome parse(const QStringList &arguments);

    QList<QHostAddress> addresses() const { return m_addresses; }
    QString errorText() const { return m_error; }
    QString helpText() const { return m_help; }
    static QString versionText();

private:
    QList<QHostAddress> m_addresses;
    QString m_error;
    QString m_help;
};
