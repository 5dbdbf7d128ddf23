/*
 * Carries messages between endpoints of one process without a socket. A client attaches itself to
 * its server on construction and detaches on destruction, so the server's list of raw pointers
 * holds live clients. Sending only posts a zero-length timer; the receiver's signal fires once
 * control is back in the event loop.
 */
#include "dusk/core/jsonrpc/JsonRpcLocalEndpoint.h"

#include <QTimer>

namespace quorin::dusk::jsonRpc {

namespace {
JsonRpcEndpointId nextEndpointId() {
    static JsonRpcEndpointId last = 0;
    // Incrementing first makes 1 the first id, which leaves 0 for the request service's own error
    // responses.
    return ++last;
}
} // namespace

JsonRpcLocalEndpoint::JsonRpcLocalEndpoint(JsonRpcLocalEndpoint* server, QObject* parent)
    : JsonRpcAbstractEndpoint(parent), m_id(nextEndpointId()), m_server(server) {
    registerJsonRpcTypes();
    if (server != nullptr) {
        server->attach(this);
    }
}

JsonRpcLocalEndpoint::~JsonRpcLocalEndpoint() {
    if (m_server) {
        m_server->detach(this);
    }
    // The clients are not deleted here. Clearing their back pointer makes a client that is
    // destroyed later skip detach().
    for (JsonRpcLocalEndpoint* client : std::as_const(m_clients)) {
        client->m_server = nullptr;
    }
}

JsonRpcRole JsonRpcLocalEndpoint::role() const {
    return m_server ? JsonRpcRole::Client : JsonRpcRole::Server;
}

unsigned int JsonRpcLocalEndpoint::serverId() const {
    return m_server ? m_server->id() : m_id;
}

void JsonRpcLocalEndpoint::attach(JsonRpcLocalEndpoint* client) {
    m_clients.append(client);
    emit clientCountChanged();
}

void JsonRpcLocalEndpoint::detach(JsonRpcLocalEndpoint* client) {
    m_clients.removeAll(client);
    emit clientCountChanged();
}

void JsonRpcLocalEndpoint::sendToServer(const QByteArray& data) {
    if (!m_server) {
        return;
    }
    QPointer<JsonRpcLocalEndpoint> server = m_server;
    const JsonRpcEndpointId sender = m_id;
    // The receiver is the timer's context object, so a message still waiting when it is destroyed
    // is dropped. The data is captured by value and may outlive the caller's array.
    QTimer::singleShot(0, server,
                       [server, sender, data] { emit server->clientMessageReceived(sender, data); });
}

void JsonRpcLocalEndpoint::sendToAllClients(const QByteArray& data,
                                            const QVector<JsonRpcEndpointId>& exceptIds) {
    for (JsonRpcLocalEndpoint* client : std::as_const(m_clients)) {
        if (!exceptIds.contains(client->id())) {
            sendToClient(client->id(), data);
        }
    }
}

void JsonRpcLocalEndpoint::sendToClient(JsonRpcEndpointId clientId, const QByteArray& data) {
    for (JsonRpcLocalEndpoint* client : std::as_const(m_clients)) {
        if (client->id() == clientId) {
            QPointer<JsonRpcLocalEndpoint> target = client;
            QTimer::singleShot(0, target, [target, data] { emit target->serverMessageReceived(data); });
        }
    }
}

} // namespace quorin::dusk::jsonRpc
