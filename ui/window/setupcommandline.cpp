/*
 * Turns the program's arguments into one outcome, and keeps the addresses, the error sentence and
 * the help text for the caller. Nothing is printed and the program is not ended here. addresses()
 * is complete only after Run, since a bad address ends the reading midway.
 */
#include "setupcommandline.h"

#include "installedfirmware.h"
#include "unicastaddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>

QString SetupCommandLine::versionText()
{
    return QStringLiteral("tessary-setup %1\n%2\n")
        .arg(QLatin1String(TESSARY_VERSION), InstalledFirmware::versionLine());
}

SetupCommandLine::Outcome SetupCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("SetupCommandLine", "Finds Tessary multi-view monitors on the network and sets "
                                                        "them up."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption add(
        QStringList{QStringLiteral("a"), QStringLiteral("add")},
        QCoreApplication::translate("SetupCommandLine",
                                    "Ask ADDRESS for a Tessary at start-up, as \"Find a Tessary\" does. Repeatable."),
        QStringLiteral("ADDRESS"));
    parser.addOption(add);
    // The parser is local to this call, so its help text is kept now, before any return, even for
    // a wrong command line.
    m_help = parser.helpText();
    m_addresses.clear();
    m_error.clear();

    // parse() reports a wrong option, where process() would print it and exit.
    if (!parser.parse(arguments)) {
        m_error = parser.errorText();
        return Error;
    }
    // addHelpOption() hands back only --help, so its companion --help-all is asked for by name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return ShowHelp;
    if (parser.isSet(version))
        return ShowVersion;
    if (!parser.positionalArguments().isEmpty()) {
        m_error =
            QCoreApplication::translate("SetupCommandLine", "Unexpected argument \"%1\"; addresses go after --add.")
                .arg(parser.positionalArguments().constFirst());
        return Error;
    }
    for (const QString &text : parser.values(add)) {
        QHostAddress address;
        if (!UnicastAddress::parse(text, &address, &m_error))
            return Error;
        // An address given twice is kept once.
        if (!m_addresses.contains(address))
            m_addresses.append(address);
    }
    return Run;
}
