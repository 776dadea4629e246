#pragma once
// The signature of an uploaded blob: HMAC-SHA1 over the blob's bytes, keyed
// with the unit's 20-byte challenge followed by the fixed 20-byte half that
// the units also know (the key store's upload signing key). The client signs
// with it; the unit emulator checks with it as the bytes arrive.

#include "digest.h"

#include <QByteArray>

#include <cstdint>

class UpdateProtocolSignature {
public:
    static constexpr int Size = 20;
    static constexpr int ChallengeSize = 20;

    // `fixedHalf` must hold 20 bytes.
    UpdateProtocolSignature(const uint8_t challenge[ChallengeSize], const QByteArray &fixedHalf);

    void addData(const char *data, qint64 length) { m_mac.addData(data, size_t(length)); }
    // The 20 signature bytes of everything added.
    QByteArray result() const { return m_mac.result(); }

    // One call for a whole blob.
    static QByteArray sign(const char *data, uint32_t size, const uint8_t challenge[ChallengeSize],
                           const QByteArray &fixedHalf);

private:
    // Holds the key; wiped by the crypto library when freed.
    Hmac m_mac;
};
