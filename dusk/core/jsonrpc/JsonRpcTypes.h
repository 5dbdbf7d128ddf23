#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

namespace quorin::dusk::jsonRpc {
Q_NAMESPACE

enum class JsonRpcErrorCode {
    NoError = 0,
    UnknownError = 1,
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerError = -32099,
};
Q_ENUM_NS(JsonRpcErrorCode)

enum class JsonRpcRole { Unknown = 0, Server = 1, Client = 2 };
Q_ENUM_NS(JsonRpcRole)

using JsonRpcEndpointId = std::uint32_t;

struct JsonRpcRequest {
    QString jsonrpc = QStringLiteral("2.0");
    std::uint32_t id = 0;
    QString method;
    QVariantList params;
};

struct JsonRpcResponse {
    QString jsonrpc = QStringLiteral("2.0");
    std::uint32_t id = 0;
    QVariant result;
    JsonRpcErrorCode errorCode = JsonRpcErrorCode::NoError;
    QString errorMessage;
    QVariant errorData;
};

// The request as compact JSON: {"id":7,"jsonrpc":"2.0","method":"printMessage","params":["hi"]}
// (members in name order).
[[nodiscard]] QByteArray requestToJson(const JsonRpcRequest& request);

// Makes the component's types known to the meta-type system under the names its signals use.
void registerJsonRpcTypes();

// The next request number of the process: 1 for the first request, never reset.
[[nodiscard]] std::uint32_t nextRequestNumber();

} // namespace quorin::dusk::jsonRpc

Q_DECLARE_METATYPE(quorin::dusk::jsonRpc::JsonRpcRequest)
Q_DECLARE_METATYPE(quorin::dusk::jsonRpc::JsonRpcResponse)
