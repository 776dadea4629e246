#pragma once
// SHA-1, SHA-256 and HMAC-SHA1 on the system's crypto library, which uses the
// CPU's hash instructions where it has them: the package digest, the upload
// signature and the emulator's check all hash whole firmware images. Digests
// are incremental; results are raw bytes. Signatures and digests received from
// outside are compared with digestsEqual(), whose time does not depend on
// where the bytes differ.

#include <QByteArray>

#include <cstddef>

class Digest {
public:
    enum class Algorithm { Sha1, Sha256 };

    explicit Digest(Algorithm algorithm);
    ~Digest();
    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    void addData(const void *data, size_t size);
    void addData(const QByteArray &data) { addData(data.constData(), size_t(data.size())); }
    // The digest of everything added so far; more data may follow.
    QByteArray result() const;
    // Starts again with nothing added.
    void reset();

    static int sizeOf(Algorithm algorithm);
    static QByteArray hash(Algorithm algorithm, const void *data, size_t size);
    static QByteArray hash(Algorithm algorithm, const QByteArray &data)
    {
        return hash(algorithm, data.constData(), size_t(data.size()));
    }

private:
    struct Context;
    Context *m_context;
};

// HMAC over one of the Digest algorithms. The key is copied into the crypto
// library's context and wiped with it.
class Hmac {
public:
    Hmac(Digest::Algorithm algorithm, const void *key, size_t keySize);
    Hmac(Digest::Algorithm algorithm, const QByteArray &key) : Hmac(algorithm, key.constData(), size_t(key.size())) {}
    ~Hmac();
    Hmac(const Hmac &) = delete;
    Hmac &operator=(const Hmac &) = delete;

    void addData(const void *data, size_t size);
    void addData(const QByteArray &data) { addData(data.constData(), size_t(data.size())); }
    // The code of everything added so far; more data may follow.
    QByteArray result() const;

private:
    struct Context;
    Context *m_context;
};

// True when both hold the same bytes. Takes the same time wherever they
// differ; only a difference in length returns early.
bool digestsEqual(const QByteArray &a, const QByteArray &b);

// Overwrites a secret's bytes in a way the compiler cannot drop, then empties
// it. Bytes shared with another copy are only let go, never overwritten under
// their other owner.
void wipeSecret(QByteArray &secret);
