#pragma once
// Tests that need the real DNS-SD daemon run inside the private namespace of
// scripts/lib/netns-run; anywhere else they skip and say why.

#include <QtTest>

#define TESSARY_REQUIRE_NETNS()                                                                                        \
    do {                                                                                                               \
        const QByteArray why = qgetenv("TESSARY_NETNS_UNAVAILABLE");                                                   \
        if (!why.isEmpty())                                                                                            \
            QSKIP(qPrintable(QStringLiteral("no private discovery namespace: %1").arg(QString::fromUtf8(why))));       \
        if (qgetenv("TESSARY_NETNS") != "1")                                                                           \
            QSKIP("needs the private discovery namespace: run through scripts/lib/netns-run");                         \
    } while (0)
