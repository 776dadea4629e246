#pragma once
// A full disk for tests. The test program moves into a mount namespace of its
// own, so that what it mounts is seen by it and the programs it starts and by
// nobody else; SmallDisk then mounts a tmpfs of a few kilobytes on a folder
// and fills it. Where no namespace can be made, privateMountProblem() says
// why and the cases that need one are skipped.
//
// Enter the namespace before any thread starts, from a static initialiser:
//     [[maybe_unused]] static const bool s_privateMounts = SmallDisk::enterPrivateMountNamespace();

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    static QString &privateMountProblem()
    {
        static QString problem = QStringLiteral("the private mount namespace was not entered");
        return problem;
    }

    static bool enterPrivateMountNamespace()
    {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        bool entered = unshare(CLONE_NEWNS) == 0;
        if (!entered && uid != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            // A user namespace in which this user is root, so that it may mount.
            entered = writeFile("/proc/self/setgroups", "deny")
                      && writeFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1")
                      && writeFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1");
        }
        if (!entered) {
            privateMountProblem() = QStringLiteral("no private mount namespace can be made here: %1")
                                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // Nothing mounted here may reach the machine's own mount table.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            privateMountProblem() =
                QStringLiteral("mounts cannot be made private: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        privateMountProblem().clear();
        return true;
    }

    // Mounts a tmpfs of `kib` KiB on the existing folder `dir`.
    SmallDisk(const QString &dir, int kib) : m_dir(QFile::encodeName(dir))
    {
        if (!privateMountProblem().isEmpty()) {
            m_problem = privateMountProblem();
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0777";
        if (mount("tmpfs", m_dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_problem = QStringLiteral("a tmpfs cannot be mounted: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(m_dir.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString problem() const { return m_problem; }

    // Takes every free byte with a file of its own; true when the disk is then full.
    bool fill()
    {
        const int fd = ::open((m_dir + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        size_t size = size_t(block.size());
        bool full = false;
        // Bounded: the disk is a few kilobytes, filled in blocks, then byte by byte.
        for (int i = 0; i < 1 << 20; ++i) {
            if (::write(fd, block.constData(), size) > 0)
                continue;
            if (errno == ENOSPC && size > 1) {
                size = 1;
                continue;
            }
            full = errno == ENOSPC;
            break;
        }
        ::close(fd);
        return full;
    }

private:
    static bool writeFile(const char *path, const QByteArray &text)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        return ok;
    }

    QByteArray m_dir;
    bool m_mounted = false;
    QString m_problem;
};
