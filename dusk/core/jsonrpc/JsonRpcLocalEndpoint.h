#pragma once

#include "dusk/core/jsonrpc/JsonRpcAbstractEndpoint.h"

#include <QPointer>
#include <QVector>

namespace quorin::dusk::jsonRpc {

// The in-process transport: a server endpoint and the client endpoints attached to it, all on
// one thread. Messages arrive on a later turn of the event loop, as over a real connection; the
// component has no network transport.
class JsonRpcLocalEndpoint : public JsonRpcAbstractEndpoint {
    Q_OBJECT

public:
    // A server when `server` is null, else a client of that server.
    explicit JsonRpcLocalEndpoint(JsonRpcLocalEndpoint* server = nullptr, QObject* parent = nullptr);
    ~JsonRpcLocalEndpoint() override;

    JsonRpcRole role() const override;
    unsigned int id() const override { return m_id; }
    unsigned int serverId() const override;
    int clientCount() const override { return static_cast<int>(m_clients.size()); }
    void sendToServer(const QByteArray& data) override;
    void sendToAllClients(const QByteArray& data, const QVector<JsonRpcEndpointId>& exceptIds = {}) override;
    void sendToClient(JsonRpcEndpointId clientId, const QByteArray& data) override;

private:
    void attach(JsonRpcLocalEndpoint* client);
    void detach(JsonRpcLocalEndpoint* client);

    JsonRpcEndpointId m_id;
    QPointer<JsonRpcLocalEndpoint> m_server;
    QVector<JsonRpcLocalEndpoint*> m_clients;
};

} // namespace quorin::dusk::jsonRpc
