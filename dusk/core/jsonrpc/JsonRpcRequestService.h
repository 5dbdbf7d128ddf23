#pragma once

#include "dusk/core/jsonrpc/JsonRpcTypes.h"

#include <QObject>
#include <QPointer>
#include <QVector>

namespace quorin::dusk::jsonRpc {

class JsonRpcAbstractEndpoint;

// Hands serialized requests to its transport endpoint by the endpoint's role (a client to its
// server, a server to all its clients) and answers a request that cannot be sent with an error
// response on a later turn of the event loop.
class JsonRpcRequestService : public QObject {
    Q_OBJECT

public:
    explicit JsonRpcRequestService(QObject* parent = nullptr);

    // The endpoint is not owned; its destruction leaves the service without one.
    void setEndpoint(JsonRpcAbstractEndpoint* endpoint);

    [[nodiscard]] JsonRpcRole role() const;
    [[nodiscard]] unsigned int id() const;
    [[nodiscard]] int clientCount() const;

    void sendRequest(const JsonRpcRequest& request, const QVector<JsonRpcEndpointId>& exceptIds = {});

signals:
    void roleChanged();
    void idChanged();
    void serverIdChanged();
    void clientCountChanged();
    void requestReceived(quorin::dusk::jsonRpc::JsonRpcEndpointId senderId,
                         const quorin::dusk::jsonRpc::JsonRpcRequest& request);
    void responseReceived(quorin::dusk::jsonRpc::JsonRpcEndpointId senderId,
                          const quorin::dusk::jsonRpc::JsonRpcResponse& response);

private:
    void postError(std::uint32_t requestId, JsonRpcErrorCode code);

    QPointer<JsonRpcAbstractEndpoint> m_endpoint;
};

} // namespace quorin::dusk::jsonRpc
