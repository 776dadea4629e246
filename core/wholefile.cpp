#include "wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("WholeFile", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString tooLargeClause(qint64 maximumSize)
{
    return tr("it is larger than %1 bytes").arg(maximumSize);
}

// What a file of this mode is, when it is not a regular file.
QString notRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("it is a folder, not a regular file");
    if (S_ISFIFO(mode))
        return tr("it is a FIFO (named pipe), not a regular file");
    if (S_ISCHR(mode))
        return tr("it is a character device, not a regular file");
    if (S_ISBLK(mode))
        return tr("it is a block device, not a regular file");
    if (S_ISSOCK(mode))
        return tr("it is a socket, not a regular file");
    return tr("it is not a regular file");
}

} // namespace

QString targetProblem(const QString &path)
{
    if (path.isEmpty())
        return tr("no file was named");
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return notRegular(st.st_mode);
        if (::access(name.constData(), W_OK) != 0)
            return systemError(errno);
        return QString();
    }
    if (errno != ENOENT)
        return systemError(errno);
    if (::lstat(name.constData(), &st) == 0)
        return tr("it is a symbolic link to a file that does not exist");
    // A new file: its folder must exist and take new files.
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    if (::stat(folderName.constData(), &st) != 0)
        return tr("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(folder));
    if (!S_ISDIR(st.st_mode))
        return tr("\"%1\" is not a folder").arg(QDir::toNativeSeparators(folder));
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return tr("the folder \"%1\" cannot be written to").arg(QDir::toNativeSeparators(folder));
    return QString();
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    const QString problem = targetProblem(path);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only when the buffer is flushed
    // in commit() would go unnoticed, and the short file would replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 written = file.write(data);
    if (written != data.size() || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString() : tr("not every byte was written");
        file.cancelWriting();
        file.commit(); // only removes the new file
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString sourceProblem(const QString &path)
{
    if (path.isEmpty())
        return tr("no file was named");
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return systemError(errno);
    if (!S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    return QString();
}

namespace {

ReadResult failed(QString *error, ReadResult result, const QString &why)
{
    if (error)
        *error = why;
    return result;
}

// Opens `path` for reading when it is a regular file of at most `maximumSize`
// bytes; `fd` and `size` are set only when the result is Read.
ReadResult openRegular(const QString &path, qint64 maximumSize, int *fd, qint64 *size, QString *error)
{
    const auto fail = [error](ReadResult result, const QString &why) { return failed(error, result, why); };
    // A FIFO or a device is not even opened: opening one may wait or act.
    const QString problem = sourceProblem(path);
    if (!problem.isEmpty())
        return fail(Unreadable, problem);
    // Non-blocking, so that a FIFO put in its place meanwhile never makes the
    // open wait for a writer; the mode is read again from what was opened.
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0)
        return fail(Unreadable, systemError(errno));
    struct stat st = {};
    if (::fstat(opened, &st) != 0) {
        const QString why = systemError(errno);
        ::close(opened);
        return fail(Unreadable, why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        return fail(Unreadable, notRegular(st.st_mode));
    }
    if (st.st_size > maximumSize) {
        ::close(opened);
        return fail(TooLarge, tooLargeClause(maximumSize));
    }
    *fd = opened;
    *size = qint64(st.st_size);
    return Read;
}

} // namespace

ReadResult read(const QString &path, qint64 maximumSize, QByteArray *data, QString *error)
{
    const auto fail = [error](ReadResult result, const QString &why) { return failed(error, result, why); };
    int fd = -1;
    qint64 size = 0;
    const ReadResult opened = openRegular(path, maximumSize, &fd, &size, error);
    if (opened != Read)
        return opened;
    // The file may grow while it is read: reading one byte past the limit shows it.
    const qint64 limit = maximumSize + 1;
    QByteArray content(int(qMin<qint64>(size + 1, limit)), Qt::Uninitialized);
    qint64 total = 0;
    while (total < limit) {
        if (total == content.size())
            content.resize(int(qMin<qint64>(limit, total * 2)));
        const ssize_t n = ::read(fd, content.data() + total, size_t(content.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const QString why = systemError(errno);
            ::close(fd);
            return fail(Unreadable, why);
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    if (total > maximumSize)
        return fail(TooLarge, tooLargeClause(maximumSize));
    content.resize(int(total));
    if (data)
        *data = content;
    return Read;
}

MappedFile::~MappedFile()
{
    if (m_address)
        ::munmap(m_address, size_t(m_size));
}

ReadResult MappedFile::open(const QString &path, qint64 maximumSize, QString *error)
{
    int fd = -1;
    qint64 size = 0;
    const ReadResult opened = openRegular(path, maximumSize, &fd, &size, error);
    if (opened != Read)
        return opened;
    if (size > 0) {
        void *address = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) {
            const QString why = systemError(errno);
            ::close(fd);
            return failed(error, Unreadable, why);
        }
        m_address = address;
        m_size = size;
    }
    ::close(fd);
    return Read;
}

QByteArray MappedFile::bytes() const
{
    return m_address ? QByteArray::fromRawData(static_cast<const char *>(m_address), int(m_size)) : QByteArray();
}

} // namespace WholeFile
