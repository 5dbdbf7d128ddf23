/*
 * Defines the transport interface that the request service works against. Bytes leave through the
 * send slots and arrive through the two message signals, while the role tells a caller which
 * direction applies. A client identifies itself by its own number and by its server's.
 */
#pragma once

#include "dusk/core/jsonrpc/JsonRpcTypes.h"

#include <QObject>
#include <QVector>

namespace quorin::dusk::jsonRpc {

// A transport of the JSON-RPC component: a server that talks to its clients, or a client that
// talks to its server.
class JsonRpcAbstractEndpoint : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorin::dusk::jsonRpc::JsonRpcRole role READ role NOTIFY roleChanged)
    Q_PROPERTY(unsigned int id READ id NOTIFY idChanged)
    Q_PROPERTY(unsigned int serverId READ serverId NOTIFY serverIdChanged)
    Q_PROPERTY(int clientCount READ clientCount NOTIFY clientCountChanged)

public:
    using QObject::QObject;

public slots:
    // The slots and signals spell their types with full namespaces because the meta-object system
    // records type names as written.
    virtual quorin::dusk::jsonRpc::JsonRpcRole role() const = 0;
    virtual unsigned int id() const = 0;
    virtual unsigned int serverId() const = 0;
    virtual int clientCount() const = 0;
    virtual void sendToServer(const QByteArray& data) = 0;
    // Endpoints listed in exceptIds are skipped; the default empty list excludes nobody.
    virtual void
    sendToAllClients(const QByteArray& data,
                     const QVector<quorin::dusk::jsonRpc::JsonRpcEndpointId>& exceptIds = {}) = 0;
    virtual void sendToClient(quorin::dusk::jsonRpc::JsonRpcEndpointId clientId, const QByteArray& data) = 0;

signals:
    void roleChanged();
    void idChanged();
    void serverIdChanged();
    void clientMessageReceived(quorin::dusk::jsonRpc::JsonRpcEndpointId clientId, const QByteArray& data);
    void serverMessageReceived(const QByteArray& data);
    void clientCountChanged();
};

} // namespace quorin::dusk::jsonRpc
