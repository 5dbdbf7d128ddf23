/*
 * Turns requests into JSON, registers the component's meta types and hands out request numbers
 * from one counter shared by the whole process.
 */
#include "dusk/core/jsonrpc/JsonRpcTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace quorin::dusk::jsonRpc {

namespace {
// Every object of the component lives on one thread: a plain counter.
std::uint32_t requestCounter = 0;
} // namespace

QByteArray requestToJson(const JsonRpcRequest& request) {
    QJsonArray params;
    for (const QVariant& param : request.params) {
        // Custom types depend on a conversion to QJsonValue known to the meta-type system and
        // become null without one; built-in types are converted directly.
        params.append(param.type() == QVariant::UserType ? param.toJsonValue()
                                                         : QJsonValue::fromVariant(param));
    }
    // The id passes through a variant because QJsonValue has no unambiguous constructor for an
    // unsigned 32-bit number.
    const QJsonObject object{{QStringLiteral("jsonrpc"), request.jsonrpc},
                             {QStringLiteral("id"), QJsonValue::fromVariant(QVariant::fromValue(request.id))},
                             {QStringLiteral("method"), request.method},
                             {QStringLiteral("params"), params}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void registerJsonRpcTypes() {
    // Queued connections look types up by the name written in the signal, so both the short and
    // the qualified spelling are registered.
    qRegisterMetaType<JsonRpcRequest>("JsonRpcRequest");
    qRegisterMetaType<JsonRpcRequest>("quorin::dusk::jsonRpc::JsonRpcRequest");
    qRegisterMetaType<JsonRpcResponse>("JsonRpcResponse");
    qRegisterMetaType<JsonRpcResponse>("quorin::dusk::jsonRpc::JsonRpcResponse");
    qRegisterMetaType<JsonRpcEndpointId>("JsonRpcEndpointId");
    qRegisterMetaType<JsonRpcEndpointId>("quorin::dusk::jsonRpc::JsonRpcEndpointId");
    qRegisterMetaType<JsonRpcErrorCode>();
    qRegisterMetaType<JsonRpcRole>();
}

std::uint32_t nextRequestNumber() {
    return ++requestCounter;
}

} // namespace quorin::dusk::jsonRpc
