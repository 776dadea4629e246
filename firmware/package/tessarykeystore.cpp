#include "tessarykeystore.h"
#include "wholefile.h"

#include "digest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace {

const char DigestPrefixName[] = "package-digest-prefix";
const char SigningKeyName[] = "upload-signing-key";
// A real key file is a few hundred bytes; anything far larger is not one.
const qint64 MaximumFileSize = 64 * 1024;

bool parseHexKey(const QByteArray &text, QByteArray &out)
{
    if (text.size() != 2 * TessaryKeyStore::KeyLength)
        return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    out = QByteArray::fromHex(text);
    return out.size() == TessaryKeyStore::KeyLength;
}

} // namespace

QString TessaryKeyStore::executableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return exe.absolutePath();
}

QStringList TessaryKeyStore::searchPaths()
{
    const QString name = QString::fromLatin1(FileName);
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    QString userConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (userConfig.isEmpty() || QDir::isRelativePath(userConfig))
        userConfig = QDir::home().filePath(QStringLiteral(".config"));
    return {
        QDir(userConfig).filePath(QStringLiteral("tessary-setup/") + name),
        QDir(QStringLiteral(TESSARY_SYSCONF_DIR)).filePath(name),
        QDir(executableDirectory()).filePath(name),
    };
}

QString TessaryKeyStore::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable(PathVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QStringList candidates = searchPaths();
    for (const QString &path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return candidates.last();
}

bool TessaryKeyStore::loadDefault()
{
    const QString path = defaultPath();
    if (qEnvironmentVariable(PathVariable).isEmpty() && !QFileInfo::exists(path)) {
        m_path = path;
        QStringList places;
        for (const QString &candidate : searchPaths())
            places << QDir::toNativeSeparators(candidate);
        return fail(QStringLiteral("No key file was found: looked for %1; %2 names one elsewhere.")
                        .arg(places.join(QStringLiteral(", ")), QString::fromLatin1(PathVariable)));
    }
    return load(path);
}

const TessaryKeyStore &TessaryKeyStore::shared()
{
    static const TessaryKeyStore store = [] {
        TessaryKeyStore s;
        s.loadDefault();
        return s;
    }();
    return store;
}

bool TessaryKeyStore::fail(const QString &error)
{
    m_error = error;
    wipeSecret(m_digestPrefix);
    wipeSecret(m_signingKey);
    m_loaded = false;
    return false;
}

bool TessaryKeyStore::load(const QString &path)
{
    m_path = path;
    m_loaded = false;
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("The key file %1 does not exist.").arg(name));
    // A FIFO or a device in its place would make the open or the read wait for ever.
    const QString problem = WholeFile::sourceProblem(path);
    if (!problem.isEmpty())
        return fail(QStringLiteral("The key file %1 cannot be read: %2.").arg(name, problem));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The key file %1 cannot be read: %2.").arg(name, file.errorString()));
    if (file.size() > MaximumFileSize)
        return fail(QStringLiteral("The key file %1 is too large to be a key file.").arg(name));
    const QByteArray content = file.read(MaximumFileSize + 1);
    if (content.size() > MaximumFileSize)
        return fail(QStringLiteral("The key file %1 is too large to be a key file.").arg(name));

    QByteArray digestPrefix;
    QByteArray signingKey;
    // Keys read before a later line fails go with the local copies.
    struct WipeOnReturn {
        QByteArray &a, &b;
        ~WipeOnReturn()
        {
            wipeSecret(a);
            wipeSecret(b);
        }
    } wipeOnReturn{digestPrefix, signingKey};
    bool inKeys = false;
    int lineNumber = 0;
    for (const QByteArray &rawLine : content.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return fail(
                    QStringLiteral("The key file %1 is malformed at line %2: a section name must end with \"]\".")
                        .arg(name)
                        .arg(lineNumber));
            inKeys = line.mid(1, line.size() - 2).trimmed() == "keys";
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals < 0)
            return fail(QStringLiteral("The key file %1 is malformed at line %2: expected \"name = value\".")
                            .arg(name)
                            .arg(lineNumber));
        if (!inKeys)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        QByteArray *target = nullptr;
        if (key == DigestPrefixName)
            target = &digestPrefix;
        else if (key == SigningKeyName)
            target = &signingKey;
        else
            continue;
        if (!parseHexKey(value, *target))
            return fail(QStringLiteral("The key file %1 is malformed at line %2: \"%3\" must be %4 hexadecimal digits.")
                            .arg(name)
                            .arg(lineNumber)
                            .arg(QString::fromLatin1(key))
                            .arg(2 * KeyLength));
    }
    if (digestPrefix.isEmpty())
        return fail(QStringLiteral("The key file %1 has no \"%2\" in its [keys] section.")
                        .arg(name, QString::fromLatin1(DigestPrefixName)));
    if (signingKey.isEmpty())
        return fail(QStringLiteral("The key file %1 has no \"%2\" in its [keys] section.")
                        .arg(name, QString::fromLatin1(SigningKeyName)));

    m_digestPrefix = digestPrefix;
    m_signingKey = signingKey;
    m_error.clear();
    m_loaded = true;
    return true;
}
