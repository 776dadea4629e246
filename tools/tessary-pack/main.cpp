// tessary-pack: builds and inspects Tessary firmware packages.
//
//   tessary-pack build --product 0xBD9E --release 2.1.1
//       --image chip=0,offset=0x0,image-id=1,version=0x00010203,file=fpga.bin[,compress] ...
//       -o data-bd9e.bin
//   tessary-pack inspect FILE [--product ID]
//
// Exit status: 0 success, 1 a broken or unreadable package, 2 wrong usage or
// a missing or malformed key file.

#include "packcommands.h"
#include "tessaryproducts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Help asked for goes to the standard output; help after an error to the
// error stream with the error first.
int usage(const QCommandLineParser &parser, const QString &error)
{
    // An empty error text means that help was asked for; it decides both the stream and the exit
    // status, so a caller reporting an error must pass a text.
    if (error.isEmpty()) {
        QTextStream(stdout) << parser.helpText();
        return PackExitOk;
    }
    QTextStream(stderr) << "tessary-pack: " << error << "\n\n" << parser.helpText();
    return PackExitUsage;
}

} // namespace

// Parses the command line twice. The first pass knows just the common options and finds the
// command; the second, with the options of that command registered, is the one whose errors count.
// The checked texts then go into a request, and the status of packBuild() or packInspect() becomes
// the exit status.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessary-pack"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds and inspects Tessary firmware packages.\n\n"
                                                    "Commands:\n"
                                                    "  build     write a package from images\n"
                                                    "  inspect   check and describe a package\n"
                                                    "Run \"tessary-pack COMMAND --help\" for the options of one "
                                                    "command."));
    parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("build or inspect"));
    const QCommandLineOption keysOption(QStringLiteral("keys"),
                                        QStringLiteral("Key file to use instead of the usual tessary-keys.conf."),
                                        QStringLiteral("file"));
    parser.addOption(keysOption);
    // The result is ignored on purpose: --product, --image and the like are still unknown here and
    // would count as errors. The value after an unknown option is taken as a positional argument,
    // so the command has to come before such options: "--product 0xBD9E build" would give "0xBD9E"
    // as the command.
    parser.parse(QCoreApplication::arguments());

    const QStringList positional = parser.positionalArguments();
    // value() gives an empty string when there is no positional argument, where at() would be out
    // of range.
    const QString command = positional.value(0);
    // showVersion() ends the process, so nothing below runs in that case.
    if (command.isEmpty() && parser.isSet(versionOption))
        parser.showVersion();
    // Made here for both commands but registered in their branches, so that the general help does
    // not list it.
    const QCommandLineOption productOption(
        QStringLiteral("product"), QStringLiteral("USB product identifier: 0xBD9E or 0xBDD2."), QStringLiteral("id"));
    if (command == QLatin1String("build")) {
        // The general "command" argument is replaced by the command's own word, which makes the
        // usage line of the help read as it must be typed.
        parser.clearPositionalArguments();
        parser.addPositionalArgument(QStringLiteral("build"), QStringLiteral("Write a package."));
        const QCommandLineOption releaseOption(
            QStringLiteral("release"),
            QStringLiteral("Required. Release text stored in a section the program never reads, e.g. %1 (at "
                           "most 15 characters); every package reports %1.")
                .arg(QLatin1String(TessaryProducts::ReleaseVersion)),
            QStringLiteral("version"));
        const QCommandLineOption imageOption(
            QStringLiteral("image"),
            QStringLiteral("One image: chip=N,offset=N,image-id=N,version=N,file=PATH[,compress]. Repeat for each."),
            QStringLiteral("fields"));
        const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                              QStringLiteral("Package file to write."), QStringLiteral("file"));
        parser.addOptions({productOption, releaseOption, imageOption, outputOption});
        // Errors are tested before --help, so an unknown option is reported even when help is
        // asked for as well.
        if (!parser.parse(QCoreApplication::arguments()))
            return usage(parser, parser.errorText());
        if (parser.isSet(QStringLiteral("help")))
            return usage(parser, QString());
        // The command word itself is a positional argument, so 1 means nothing came after it.
        if (parser.positionalArguments().size() != 1)
            return usage(parser, QStringLiteral("build takes no further arguments."));
        // The values go on as typed, and a missing option gives an empty string; packBuild() does
        // the checking and words the errors.
        PackBuildRequest request;
        request.product = parser.value(productOption);
        request.release = parser.value(releaseOption);
        request.images = parser.values(imageOption);
        request.output = parser.value(outputOption);
        request.keysFile = parser.value(keysOption);
        return packBuild(request);
    }
    if (command == QLatin1String("inspect")) {
        parser.clearPositionalArguments();
        parser.addPositionalArgument(QStringLiteral("inspect"), QStringLiteral("Check and describe a package."));
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The package file."));
        parser.addOption(productOption);
        if (!parser.parse(QCoreApplication::arguments()))
            return usage(parser, parser.errorText());
        if (parser.isSet(QStringLiteral("help")))
            return usage(parser, QString());
        // Two, because "inspect" is counted along with the file; the file is therefore at index 1.
        if (parser.positionalArguments().size() != 2)
            return usage(parser, QStringLiteral("inspect takes one package file."));
        PackInspectRequest request;
        request.file = parser.positionalArguments().at(1);
        request.product = parser.value(productOption);
        request.keysFile = parser.value(keysOption);
        return packInspect(request);
    }
    // Reached without a known command. Help on its own is a success, while "foo --help" falls
    // through to the unknown-command error with status 2.
    if (parser.isSet(QStringLiteral("help")) && command.isEmpty())
        return usage(parser, QString());
    return usage(parser, command.isEmpty() ? QStringLiteral("a command is needed: build or inspect.")
                                           : QStringLiteral("unknown command \"%1\".").arg(command));
}
