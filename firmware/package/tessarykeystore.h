#pragma once
// The keys shared with the units (the package digest prefix and the fixed half
// of the upload signing key), read from one settings file. The program, the
// unit emulator and tessary-pack all take them from here; the values are never
// printed or logged, and errors name the file, never its contents.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TessaryKeyStore {
public:
    static constexpr int KeyLength = 20;
    static constexpr const char *FileName = "tessary-keys.conf";
    static constexpr const char *PathVariable = "TESSARY_KEYS_FILE";

    // The folder of the running executable: the application's folder when a
    // QCoreApplication exists, otherwise the folder of /proc/self/exe.
    static QString executableDirectory();
    // The places a key file is looked for, first match wins: the user's
    // ($XDG_CONFIG_HOME, else ~/.config, then tessary-setup/), the system's
    // (/etc/tessary-setup/ for a /usr install), and beside the executable (a
    // build tree).
    static QStringList searchPaths();
    // $TESSARY_KEYS_FILE when set and not empty, else the first of
    // searchPaths() that exists, else the last of them.
    static QString defaultPath();

    // Loads defaultPath(); when no key file exists anywhere, the error lists
    // every place looked in.
    bool loadDefault();

    // The process-wide store, loaded with loadDefault() on first use.
    static const TessaryKeyStore &shared();

    // Reads and checks the file; on failure keeps no key and sets errorString().
    bool load(const QString &path);

    bool isLoaded() const { return m_loaded; }
    QString path() const { return m_path; }
    // A sentence naming the file and what is wrong with it.
    QString errorString() const { return m_error; }

    // 20 bytes each when loaded, empty otherwise.
    QByteArray packageDigestPrefix() const { return m_digestPrefix; }
    QByteArray uploadSigningKey() const { return m_signingKey; }

private:
    bool fail(const QString &error);

    QString m_path;
    QString m_error;
    QByteArray m_digestPrefix;
    QByteArray m_signingKey;
    bool m_loaded = false;
};
