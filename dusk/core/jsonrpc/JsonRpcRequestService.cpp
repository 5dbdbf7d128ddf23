/*
 * Routes requests to the current endpoint and relays that endpoint's state changes as its own
 * signals. Without an endpoint it reports the role Unknown and zero for its id and client count.
 * Requests that cannot be sent come back through responseReceived(), the same signal that carries
 * responses, so callers need only one path for failures.
 */
#include "dusk/core/jsonrpc/JsonRpcRequestService.h"

#include "dusk/core/jsonrpc/JsonRpcAbstractEndpoint.h"

#include <QTimer>

namespace quorin::dusk::jsonRpc {

JsonRpcRequestService::JsonRpcRequestService(QObject* parent) : QObject(parent) {
    registerJsonRpcTypes();
}

void JsonRpcRequestService::setEndpoint(JsonRpcAbstractEndpoint* endpoint) {
    if (m_endpoint) {
        // Drops only the connections from the old endpoint to this service, so that its later
        // changes are no longer relayed.
        disconnect(m_endpoint, nullptr, this, nullptr);
    }
    m_endpoint = endpoint;
    if (endpoint != nullptr) {
        connect(endpoint, &JsonRpcAbstractEndpoint::roleChanged, this, &JsonRpcRequestService::roleChanged);
        connect(endpoint, &JsonRpcAbstractEndpoint::idChanged, this, &JsonRpcRequestService::idChanged);
        connect(endpoint, &JsonRpcAbstractEndpoint::serverIdChanged, this,
                &JsonRpcRequestService::serverIdChanged);
        connect(endpoint, &JsonRpcAbstractEndpoint::clientCountChanged, this,
                &JsonRpcRequestService::clientCountChanged);
    }
    // The values may differ with the new endpoint, or fall back to their defaults when it is null,
    // so listeners are told to read them again.
    emit roleChanged();
    emit idChanged();
    emit clientCountChanged();
}

JsonRpcRole JsonRpcRequestService::role() const {
    return m_endpoint ? m_endpoint->role() : JsonRpcRole::Unknown;
}

unsigned int JsonRpcRequestService::id() const {
    return m_endpoint ? m_endpoint->id() : 0;
}

int JsonRpcRequestService::clientCount() const {
    return m_endpoint ? m_endpoint->clientCount() : 0;
}

void JsonRpcRequestService::sendRequest(const JsonRpcRequest& request,
                                        const QVector<JsonRpcEndpointId>& exceptIds) {
    // The method is checked before the endpoint, so an empty method yields InvalidRequest even
    // when no endpoint is set.
    if (request.method.isEmpty()) {
        postError(request.id, JsonRpcErrorCode::InvalidRequest);
        return;
    }
    if (!m_endpoint) {
        postError(request.id, JsonRpcErrorCode::InternalError);
        return;
    }
    switch (m_endpoint->role()) {
    case JsonRpcRole::Client:
        m_endpoint->sendToServer(requestToJson(request));
        break;
    case JsonRpcRole::Server:
        m_endpoint->sendToAllClients(requestToJson(request), exceptIds);
        break;
    case JsonRpcRole::Unknown:
        postError(request.id, JsonRpcErrorCode::InternalError);
        break;
    }
}

void JsonRpcRequestService::postError(std::uint32_t requestId, JsonRpcErrorCode code) {
    // Posting lets the caller finish its own work before the error arrives; with this as context,
    // nothing fires after the service is destroyed.
    QTimer::singleShot(0, this, [this, requestId, code] {
        JsonRpcResponse response;
        response.id = requestId;
        response.errorCode = code;
        emit responseReceived(0, response);
    });
}

} // namespace quorin::dusk::jsonRpc
