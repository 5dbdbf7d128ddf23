/*
 * Wraps a service in named calls, each of which builds a method name and parameter list and
 * returns the service's pending handler. A null handler means that there is no service or that its
 * role is Unknown, so callers must check it.
 */
#include "dusk/core/jsonrpc/RpcManager.h"

#include <QMetaEnum>

namespace quorin::dusk::jsonRpc {

RpcManager::RpcManager(JsonRpcService* service, QObject* parent) : QObject(parent), m_service(service) {
    if (service != nullptr) {
        connect(service, &JsonRpcService::roleChanged, this, &RpcManager::roleChanged);
        connect(service, &JsonRpcService::hasPeersChanged, this, &RpcManager::hasPeersChanged);
    }
}

QString RpcManager::errorToString(int code) {
    // The lookup gives null for a number outside the enum: -32601 becomes "MethodNotFound", while
    // 5 becomes "UnknownError".
    const char* name = QMetaEnum::fromType<JsonRpcErrorCode>().valueToKey(code);
    return name != nullptr ? QString::fromLatin1(name) : QStringLiteral("UnknownError");
}

JsonRpcRequestHandler* RpcManager::addNumbers(double a, double b) {
    return m_service ? m_service->sendRequest(QStringLiteral("addNumbers"), {a, b}) : nullptr;
}

JsonRpcRequestHandler* RpcManager::printMessage(const QString& message) {
    return m_service ? m_service->sendRequest(QStringLiteral("printMessage"), {message}) : nullptr;
}

JsonRpcRequestHandler* RpcManager::broadcastPrintMessage(const QString& message) {
    // From a client this asks the server to broadcast, whereas printMessage() addresses the server
    // alone. From a server both go to all its clients.
    return m_service ? m_service->broadcastRequest(QStringLiteral("printMessage"), {message}) : nullptr;
}

JsonRpcRequestHandler* RpcManager::broadcastQuit() {
    return m_service ? m_service->broadcastRequest(QStringLiteral("quit"), {}) : nullptr;
}

JsonRpcRole RpcManager::role() const {
    return m_service ? m_service->role() : JsonRpcRole::Unknown;
}

bool RpcManager::hasPeers() const {
    return m_service ? m_service->hasPeers() : false;
}

} // namespace quorin::dusk::jsonRpc
