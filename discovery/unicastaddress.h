#pragma once
// The one check every place that sends to a typed or reported address makes
// first: the address must name one host. 0.0.0.0, broadcast addresses (the
// limited one and those of this machine's own networks) and multicast
// addresses are refused with a sentence before anything is sent.

#include <QHostAddress>
#include <QString>

class UnicastAddress {
public:
    // Empty when `address` names one IPv4 host that may be asked; otherwise
    // the sentence that tells the user why not.
    static QString refusal(const QHostAddress &address);

    // Reads a dotted IPv4 text strictly (four decimal numbers up to 255) and
    // checks it with refusal(). False with the sentence in `error` otherwise.
    static bool parse(const QString &text, QHostAddress *address, QString *error);
};
