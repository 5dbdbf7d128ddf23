/*
 * Fills a pending request from its response and then notifies whoever holds it.
 */
#include "dusk/core/jsonrpc/JsonRpcRequestHandler.h"

namespace quorin::dusk::jsonRpc {

JsonRpcRequestHandler::JsonRpcRequestHandler(unsigned int id, const QString& method,
                                             const QVariantList& params, QObject* parent)
    : QObject(parent), m_id(id), m_method(method), m_params(params) {}

void JsonRpcRequestHandler::complete(const JsonRpcResponse& response) {
    m_errorCode = response.errorCode;
    m_errorMessage = response.errorMessage;
    m_errorData = response.errorData;
    // An error leaves the result unset, so hasResult() stays false. The signal follows once every
    // field is stored.
    if (response.errorCode == JsonRpcErrorCode::NoError) {
        m_result = response.result;
    }
    emit responseReceived();
}

} // namespace quorin::dusk::jsonRpc
