#include "updateprotocolsignature.h"

namespace {

QByteArray signingKey(const uint8_t challenge[UpdateProtocolSignature::ChallengeSize], const QByteArray &fixedHalf)
{
    QByteArray key(reinterpret_cast<const char *>(challenge), UpdateProtocolSignature::ChallengeSize);
    key.append(fixedHalf);
    return key;
}

} // namespace

UpdateProtocolSignature::UpdateProtocolSignature(const uint8_t challenge[ChallengeSize], const QByteArray &fixedHalf)
    : m_mac(QCryptographicHash::Sha1, signingKey(challenge, fixedHalf))
{
}

UpdateProtocolSignature::~UpdateProtocolSignature()
{
    // The key is a shared secret: leave no copy of it behind.
    m_mac.setKey(QByteArray(2 * ChallengeSize, '\0'));
}

QByteArray UpdateProtocolSignature::sign(const char *data, uint32_t size, const uint8_t challenge[ChallengeSize],
                                         const QByteArray &fixedHalf)
{
    UpdateProtocolSignature signature(challenge, fixedHalf);
    // addData takes an int length: feed large blobs in parts.
    constexpr uint32_t Part = 1u << 30;
    for (uint32_t done = 0; done < size;) {
        const uint32_t piece = size - done < Part ? size - done : Part;
        signature.addData(data + done, piece);
        done += piece;
    }
    return signature.result();
}
