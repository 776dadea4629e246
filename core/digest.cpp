/*
 * Computes SHA-1 and SHA-256 digests and HMACs over them through libcrypto functions that are
 * looked up at run time. The calls go through one table of function pointers, filled the first
 * time something asks for it and then shared by the whole process, as are the fetched algorithm
 * objects. Digest and Hmac each own a library context: the constructor makes it ready, addData()
 * feeds it, and result() finishes a duplicate so that the original can go on. A library call that
 * fails ends the process instead of returning an error, so callers have no status to check.
 */
#include "digest.h"

#include "runtimelibrary.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace {

// libcrypto is opened on first use rather than linked: the window reaches a
// digest only for a firmware update, and loading the library at start would
// put its few milliseconds before the first paint.
#define TESSARY_CRYPTO_FUNCTIONS(F)                                                                                    \
    F(EVP_MD_fetch)                                                                                                    \
    F(EVP_MD_CTX_new)                                                                                                  \
    F(EVP_MD_CTX_free)                                                                                                 \
    F(EVP_MD_CTX_copy_ex)                                                                                              \
    F(EVP_DigestInit_ex2)                                                                                              \
    F(EVP_DigestUpdate)                                                                                                \
    F(EVP_DigestFinal_ex)                                                                                              \
    F(EVP_Digest)                                                                                                      \
    F(EVP_MAC_fetch)                                                                                                   \
    F(EVP_MAC_CTX_new)                                                                                                 \
    F(EVP_MAC_CTX_dup)                                                                                                 \
    F(EVP_MAC_CTX_free)                                                                                                \
    F(EVP_MAC_init)                                                                                                    \
    F(EVP_MAC_update)                                                                                                  \
    F(EVP_MAC_final)                                                                                                   \
    F(OSSL_PARAM_construct_utf8_string)                                                                                \
    F(OSSL_PARAM_construct_end)                                                                                        \
    F(CRYPTO_memcmp)                                                                                                   \
    F(OPENSSL_cleanse)

// One pointer per name in the list above, typed from OpenSSL's own declaration, so a signature
// cannot drift from the headers. A further function needs only a new entry in that list.
struct Crypto {
#define TESSARY_CRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    TESSARY_CRYPTO_FUNCTIONS(TESSARY_CRYPTO_POINTER)
#undef TESSARY_CRYPTO_POINTER

    Crypto()
    {
        RuntimeLibrary library(TESSARY_LIBCRYPTO_SONAME);
#define TESSARY_CRYPTO_RESOLVE(name) library.resolve(name, #name);
        TESSARY_CRYPTO_FUNCTIONS(TESSARY_CRYPTO_RESOLVE)
#undef TESSARY_CRYPTO_RESOLVE
        if (!library.isOpen())
            missing(library.problem().c_str());
    }
    // Without its hashes the program would accept anything or nothing: stop.
    [[noreturn]] static void missing(const char *what)
    {
        std::fprintf(stderr, "the crypto library %s cannot be used (%s)\n", TESSARY_LIBCRYPTO_SONAME, what);
        std::abort();
    }
};

const Crypto &crypto()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together; later calls only return the reference.
    static const Crypto functions;
    return functions;
}

// Fetched once per process: an implicit fetch on every use costs more than
// hashing a small record.
const EVP_MD *messageDigest(Digest::Algorithm algorithm)
{
    // The first call fetches both algorithms, whichever was asked for. They are never freed, so
    // the pointers stay valid for the life of the process.
    static EVP_MD *const sha1 = crypto().EVP_MD_fetch(nullptr, "SHA1", nullptr);
    static EVP_MD *const sha256 = crypto().EVP_MD_fetch(nullptr, "SHA256", nullptr);
    const EVP_MD *md = algorithm == Digest::Algorithm::Sha1 ? sha1 : sha256;
    // Without its hashes the program would accept anything or nothing: stop.
    if (!md)
        std::abort();
    return md;
}

// The HMAC picks its hash by name, so these strings have to select the same algorithms that
// messageDigest() fetches.
const char *digestName(Digest::Algorithm algorithm)
{
    return algorithm == Digest::Algorithm::Sha1 ? "SHA1" : "SHA256";
}

EVP_MAC *hmacAlgorithm()
{
    static EVP_MAC *const mac = crypto().EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac)
        std::abort();
    return mac;
}

// A failing call on a well-formed context means the library is unusable.
void require(int status)
{
    // OpenSSL reports success as exactly 1; some calls return negative values on failure, so a
    // test for non-zero would let those through.
    if (status != 1)
        std::abort();
}

} // namespace

// Defined here so that the header needs no OpenSSL types.
struct Digest::Context {
    EVP_MD_CTX *ctx = nullptr;
    Algorithm algorithm;
};

Digest::Digest(Algorithm algorithm) : m_context(new Context)
{
    // Set before reset() below, which reads it to choose the hash.
    m_context->algorithm = algorithm;
    m_context->ctx = crypto().EVP_MD_CTX_new();
    if (!m_context->ctx)
        std::abort();
    reset();
}

Digest::~Digest()
{
    crypto().EVP_MD_CTX_free(m_context->ctx);
    delete m_context;
}

void Digest::reset()
{
    // Initialising a context that is already in use drops its state, so the same allocation serves
    // for the next message.
    require(crypto().EVP_DigestInit_ex2(m_context->ctx, messageDigest(m_context->algorithm), nullptr));
}

void Digest::addData(const void *data, size_t size)
{
    // Adding nothing is a no-op, so a null pointer with size 0 never reaches the library.
    if (size > 0)
        require(crypto().EVP_DigestUpdate(m_context->ctx, data, size));
}

QByteArray Digest::result() const
{
    // Finalising ends a context, so it is done on a copy. After adding "ab", result() gives the
    // digest of "ab"; adding "c" and asking again gives that of "abc".
    EVP_MD_CTX *copy = crypto().EVP_MD_CTX_new();
    if (!copy)
        std::abort();
    require(crypto().EVP_MD_CTX_copy_ex(copy, m_context->ctx));
    QByteArray out(sizeOf(m_context->algorithm), '\0');
    unsigned int length = 0;
    require(crypto().EVP_DigestFinal_ex(copy, reinterpret_cast<unsigned char *>(out.data()), &length));
    crypto().EVP_MD_CTX_free(copy);
    return out;
}

int Digest::sizeOf(Algorithm algorithm)
{
    // Result buffers are allocated from these sizes, and the digest calls are given no capacity,
    // so a value too small would be written past: SHA-1 gives 160 bits, 20 bytes, and SHA-256
    // gives 256 bits, 32 bytes.
    return algorithm == Algorithm::Sha1 ? 20 : 32;
}

QByteArray Digest::hash(Algorithm algorithm, const void *data, size_t size)
{
    QByteArray out(sizeOf(algorithm), '\0');
    unsigned int length = 0;
    require(crypto().EVP_Digest(data, size, reinterpret_cast<unsigned char *>(out.data()), &length,
                                messageDigest(algorithm), nullptr));
    return out;
}

struct Hmac::Context {
    EVP_MAC_CTX *ctx = nullptr;
    int size = 0;
};

Hmac::Hmac(Digest::Algorithm algorithm, const void *key, size_t keySize) : m_context(new Context)
{
    m_context->size = Digest::sizeOf(algorithm);
    m_context->ctx = crypto().EVP_MAC_CTX_new(hmacAlgorithm());
    if (!m_context->ctx)
        std::abort();
    // The length 0 tells the library to measure the name itself. The cast only fits the parameter
    // type, and the end entry is what stops the library reading on through the array.
    OSSL_PARAM params[] = {
        crypto().OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char *>(digestName(algorithm)), 0),
        crypto().OSSL_PARAM_construct_end()};
    // An empty key is a valid HMAC key; the library wants a non-null pointer for it.
    static const unsigned char noKey = 0;
    // The key enters the context only here, so one object serves one key and one message stream.
    require(crypto().EVP_MAC_init(m_context->ctx, keySize ? static_cast<const unsigned char *>(key) : &noKey, keySize,
                                  params));
}

Hmac::~Hmac()
{
    // Freeing the context clears the key material it holds.
    crypto().EVP_MAC_CTX_free(m_context->ctx);
    delete m_context;
}

void Hmac::addData(const void *data, size_t size)
{
    if (size > 0)
        require(crypto().EVP_MAC_update(m_context->ctx, static_cast<const unsigned char *>(data), size));
}

QByteArray Hmac::result() const
{
    EVP_MAC_CTX *copy = crypto().EVP_MAC_CTX_dup(m_context->ctx);
    if (!copy)
        std::abort();
    QByteArray out(m_context->size, '\0');
    size_t length = 0;
    // Unlike the digest call, this one is told the buffer's capacity, which is the hash size kept
    // at construction.
    require(crypto().EVP_MAC_final(copy, reinterpret_cast<unsigned char *>(out.data()), &length, size_t(out.size())));
    crypto().EVP_MAC_CTX_free(copy);
    return out;
}

bool digestsEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // The lengths match by now, so an empty `a` means both are empty and equal, settled without
    // loading the library.
    return a.isEmpty() || crypto().CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

void wipeSecret(QByteArray &secret)
{
    // Detached first, so a copy sharing the bytes is not wiped under its owner.
    if (!secret.isEmpty() && !secret.isDetached()) {
        // Calling data() on shared bytes would detach first and wipe only the new copy, so this
        // reference is just dropped.
        secret.clear();
        return;
    }
    // The array is the sole holder here, so data() yields the secret's own bytes. The wipe must
    // come before clear(), which gives the memory up.
    if (!secret.isEmpty())
        crypto().OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    secret.clear();
}
