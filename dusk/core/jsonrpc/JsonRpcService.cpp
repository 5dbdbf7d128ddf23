/*
 * Pairs each outgoing request with a handler and finds that handler again by number when the
 * response arrives. sendRequest() files the handler in the pending map before posting the send, so
 * even an immediate failure meets a registered handler. Broadcasts reuse the same path.
 */
#include "dusk/core/jsonrpc/JsonRpcService.h"

#include "dusk/core/jsonrpc/JsonRpcRequestHandler.h"

#include <QTimer>

namespace quorin::dusk::jsonRpc {

JsonRpcService::JsonRpcService(QObject* parent) : QObject(parent) {
    connect(&m_requestService, &JsonRpcRequestService::roleChanged, this, [this] {
        emit roleChanged();
        // Whether there are peers depends on both the role and the client count, so either change
        // announces it.
        emit hasPeersChanged();
    });
    connect(&m_requestService, &JsonRpcRequestService::clientCountChanged, this, [this] {
        emit clientCountChanged();
        emit hasPeersChanged();
    });
    connect(&m_requestService, &JsonRpcRequestService::responseReceived, this,
            [this](JsonRpcEndpointId, const JsonRpcResponse& response) { completeHandler(response); });
}

bool JsonRpcService::hasPeers() const {
    switch (role()) {
    case JsonRpcRole::Server:
        return clientCount() > 0;
    case JsonRpcRole::Client:
        // A client counts its server as its peer, whatever its client count.
        return true;
    case JsonRpcRole::Unknown:
        return false;
    }
    return false;
}

JsonRpcRequestHandler* JsonRpcService::sendRequest(const QString& method, const QVariantList& params) {
    if (role() == JsonRpcRole::Unknown) {
        return nullptr;
    }
    JsonRpcRequest request;
    request.id = nextRequestNumber();
    request.method = method;
    request.params = params;
    // The service is the handler's parent, so the handler is deleted with it at the latest.
    auto* handler = new JsonRpcRequestHandler(request.id, method, params, this);
    m_pending.insert(request.id, handler);
    QTimer::singleShot(0, this, [this, request] { m_requestService.sendRequest(request); });
    return handler;
}

JsonRpcRequestHandler* JsonRpcService::broadcastRequest(const QString& method, const QVariantList& params) {
    switch (role()) {
    case JsonRpcRole::Server:
        return sendRequest(method, params);
    case JsonRpcRole::Client:
        // The parameters are wrapped as one nested list: client 3 broadcasting printMessage with
        // "hi" sends ["printMessage", ["hi"], 3].
        return sendRequest(QStringLiteral("broadcast"),
                           {method, QVariant(params), QVariant::fromValue(m_requestService.id())});
    case JsonRpcRole::Unknown:
        return nullptr;
    }
    return nullptr;
}

void JsonRpcService::completeHandler(const JsonRpcResponse& response) {
    // Taking the entry out means a second response with the same number finds null and is ignored,
    // as is an unknown number.
    JsonRpcRequestHandler* handler = m_pending.take(response.id);
    if (handler != nullptr) {
        handler->complete(response);
    }
}

} // namespace quorin::dusk::jsonRpc
