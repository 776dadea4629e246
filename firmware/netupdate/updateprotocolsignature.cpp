#include "updateprotocolsignature.h"

namespace {

// The HMAC key, wiped as soon as the crypto library has taken its copy.
struct SigningKey {
    SigningKey(const uint8_t challenge[UpdateProtocolSignature::ChallengeSize], const QByteArray &fixedHalf)
        : bytes(reinterpret_cast<const char *>(challenge), UpdateProtocolSignature::ChallengeSize)
    {
        bytes.append(fixedHalf);
    }
    ~SigningKey() { wipeSecret(bytes); }
    QByteArray bytes;
};

} // namespace

UpdateProtocolSignature::UpdateProtocolSignature(const uint8_t challenge[ChallengeSize], const QByteArray &fixedHalf)
    : m_mac(Digest::Algorithm::Sha1, SigningKey(challenge, fixedHalf).bytes)
{
}

QByteArray UpdateProtocolSignature::sign(const char *data, uint32_t size, const uint8_t challenge[ChallengeSize],
                                         const QByteArray &fixedHalf)
{
    UpdateProtocolSignature signature(challenge, fixedHalf);
    signature.addData(data, size);
    return signature.result();
}
