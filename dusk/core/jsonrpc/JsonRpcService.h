#pragma once

#include "dusk/core/jsonrpc/JsonRpcRequestService.h"

#include <QMap>
#include <QObject>

namespace quorin::dusk::jsonRpc {

class JsonRpcRequestHandler;

// Numbers requests, keeps a pending handler for each and sends them through its request
// service on a later turn of the event loop, so that the caller connects to the handler first.
// A response the service hears completes the pending handler of its number.
class JsonRpcService : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorin::dusk::jsonRpc::JsonRpcRole role READ role NOTIFY roleChanged)
    Q_PROPERTY(int clientCount READ clientCount NOTIFY clientCountChanged)
    Q_PROPERTY(bool hasPeers READ hasPeers NOTIFY hasPeersChanged)

public:
    enum class Mode { Local = 0, Manual = 1 };
    Q_ENUM(Mode)

    explicit JsonRpcService(QObject* parent = nullptr);

    [[nodiscard]] JsonRpcRequestService& requestService() { return m_requestService; }
    [[nodiscard]] JsonRpcRole role() const { return m_requestService.role(); }
    [[nodiscard]] int clientCount() const { return m_requestService.clientCount(); }
    [[nodiscard]] bool hasPeers() const;

    // The pending request, or null (no number taken) while the role is Unknown.
    JsonRpcRequestHandler* sendRequest(const QString& method, const QVariantList& params);
    // A server sends to every client; a client asks its server to ("broadcast").
    JsonRpcRequestHandler* broadcastRequest(const QString& method, const QVariantList& params);

    // The handler still waiting for the response of a request number, or null.
    [[nodiscard]] JsonRpcRequestHandler* pendingHandler(std::uint32_t id) const {
        return m_pending.value(id);
    }

signals:
    void roleChanged();
    void clientCountChanged();
    void hasPeersChanged();

private:
    void completeHandler(const JsonRpcResponse& response);

    JsonRpcRequestService m_requestService;
    QMap<std::uint32_t, JsonRpcRequestHandler*> m_pending;
};

} // namespace quorin::dusk::jsonRpc
