#pragma once
// Base of the DNS-SD wrappers: owns the one DNS-SD operation of the wrapper
// and keeps the process-wide DNS-SD engine running while any wrapper exists.

#include "bonjourdevice.h"

#include <QObject>

struct AvahiClient;

class BonjourObject : public QObject {
    Q_OBJECT
public:
    explicit BonjourObject(QObject *parent = nullptr);
    ~BonjourObject() override;

    bool isActive() const { return m_operation != nullptr; }

    // Process-wide facts, for diagnostics, tests and benchmarks.
    static int liveCount();
    static int engineStarts();
    static bool engineRunning();
    // DNS-SD operations open now in the process.
    static int openOperations();

protected:
    enum OperationKind { ServiceBrowser, ServiceResolver, RecordBrowser };

    // The engine's connection to the daemon; null, with the code in *error,
    // when the daemon cannot be reached.
    AvahiClient *engineClient(DNSServiceErrorType *error);
    // Takes the handle of an operation that has just started.
    void adoptOperation(void *handle, OperationKind kind);
    // A name as DNS-SD writes it, with its closing dot ("local.").
    static QByteArray absoluteName(const char *name);
    // The daemon connection broke and the operation ended with it.
    virtual void operationLost(DNSServiceErrorType error);

private:
    void freeOperation();

    void *m_operation = nullptr;
    OperationKind m_kind = ServiceBrowser;
    QMetaObject::Connection m_lostWatch;
};
