/*
 * Exposes ready-made requests and the connection state to callers that work through the
 * meta-object system, forwarding both to a service it does not own.
 */
#pragma once

#include "dusk/core/jsonrpc/JsonRpcService.h"

#include <QPointer>

namespace quorin::dusk::jsonRpc {

// A small client of a service with a few ready-made requests, invokable through the meta-object
// system.
class RpcManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorin::dusk::jsonRpc::JsonRpcRole role READ role NOTIFY roleChanged)
    Q_PROPERTY(bool hasPeers READ hasPeers NOTIFY hasPeersChanged)

public:
    explicit RpcManager(JsonRpcService* service, QObject* parent = nullptr);

    Q_INVOKABLE static QString errorToString(int code);
    // The returned handler is a child of the service, not of this object, and is null when nothing
    // could be sent.
    Q_INVOKABLE quorin::dusk::jsonRpc::JsonRpcRequestHandler* addNumbers(double a, double b);
    Q_INVOKABLE quorin::dusk::jsonRpc::JsonRpcRequestHandler* printMessage(const QString& message);
    Q_INVOKABLE quorin::dusk::jsonRpc::JsonRpcRequestHandler* broadcastPrintMessage(const QString& message);
    Q_INVOKABLE quorin::dusk::jsonRpc::JsonRpcRequestHandler* broadcastQuit();
    Q_INVOKABLE quorin::dusk::jsonRpc::JsonRpcRole role() const;
    Q_INVOKABLE bool hasPeers() const;

signals:
    void roleChanged();
    void hasPeersChanged();

private:
    // Becomes null when the service is destroyed; calls then return null, Unknown or false.
    QPointer<JsonRpcService> m_service;
};

} // namespace quorin::dusk::jsonRpc
