#pragma once
// Files the program reads from and writes to the user's disk: a file is read
// only when it is a regular file (a FIFO or a device is refused without
// waiting on it), and written whole or not at all, the old file kept until
// the new one is complete. Errors are clauses such as "it is a FIFO, not a
// regular file" or "No space left on device", for the caller's sentence.

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Why `path` cannot be written: it must be a regular file, or not exist yet in
// a folder that exists and may be written. Empty when it can.
QString targetProblem(const QString &path);

// Writes `data` to a new file beside `path` and puts it in place of `path`
// only when every byte was written; otherwise `path` is left as it was.
// Checks targetProblem() first.
bool write(const QString &path, const QByteArray &data, QString *error);

// Why `path` cannot be read as a file: it must exist and be a regular file.
// Empty when it can. Looks at the name only, so a FIFO is never opened.
QString sourceProblem(const QString &path);

enum ReadResult { Read, Unreadable, TooLarge };

// The whole of the regular file `path`, when it holds at most `maximumSize`
// bytes; a FIFO, a device, a socket or a folder is refused without being
// opened for reading in a way that could wait.
ReadResult read(const QString &path, qint64 maximumSize, QByteArray *data, QString *error);

// A regular file's bytes mapped read-only, for a tool that reads a large file
// once: nothing is copied and no fresh memory is taken, which on some machines
// costs more than reading the file. The same checks as read(). A file cut short
// by another program while it is mapped ends the reader with SIGBUS, so the
// window, which keeps running, reads with read() instead.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    ReadResult open(const QString &path, qint64 maximumSize, QString *error);
    // The mapped bytes, not a copy: valid while this object lives.
    QByteArray bytes() const;

private:
    void *m_address = nullptr;
    qint64 m_size = 0;
};

} // namespace WholeFile
