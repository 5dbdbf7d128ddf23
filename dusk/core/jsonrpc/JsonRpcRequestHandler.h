/*
 * Holds the state of one request from sending to answer. The number, method and parameters are
 * fixed at construction; complete() fills in the rest and then emits responseReceived(), after
 * which the accessors describe the outcome. Callers should connect to that signal before returning
 * to the event loop, where the request is sent.
 */
#pragma once

#include "dusk/core/jsonrpc/JsonRpcTypes.h"

#include <QObject>

#include <optional>

namespace quorin::dusk::jsonRpc {

// The pending request a caller receives for each request sent: its number, method and
// parameters, and the response's result or error once one is stored.
class JsonRpcRequestHandler : public QObject {
    Q_OBJECT
    Q_PROPERTY(unsigned int id READ id CONSTANT)
    Q_PROPERTY(QString method READ method CONSTANT)
    Q_PROPERTY(QVariantList params READ params CONSTANT)
    Q_PROPERTY(QVariant result READ result CONSTANT)
    Q_PROPERTY(quorin::dusk::jsonRpc::JsonRpcErrorCode errorCode READ errorCode CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage CONSTANT)
    Q_PROPERTY(QVariant errorData READ errorData CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)
    Q_PROPERTY(bool hasResult READ hasResult CONSTANT)
    Q_PROPERTY(bool isSuccess READ isSuccess CONSTANT)

public:
    JsonRpcRequestHandler(unsigned int id, const QString& method, const QVariantList& params,
                          QObject* parent = nullptr);

    [[nodiscard]] unsigned int id() const { return m_id; }
    [[nodiscard]] QString method() const { return m_method; }
    [[nodiscard]] QVariantList params() const { return m_params; }
    // An invalid variant stands for both a missing answer and an error; hasResult() tells them
    // apart from a stored result.
    [[nodiscard]] QVariant result() const { return m_result.value_or(QVariant()); }
    [[nodiscard]] JsonRpcErrorCode errorCode() const { return m_errorCode; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QVariant errorData() const { return m_errorData.isValid() ? m_errorData : QVariant(); }
    [[nodiscard]] bool hasError() const { return m_errorCode != JsonRpcErrorCode::NoError; }
    [[nodiscard]] bool hasResult() const { return !hasError() && m_result.has_value(); }
    // This is also true before any response, since the error code starts as NoError; hasResult()
    // becomes true only after a successful one.
    [[nodiscard]] bool isSuccess() const { return !hasError(); }

    // Stores the response's result or error and announces it.
    void complete(const JsonRpcResponse& response);

signals:
    // Emitted for errors as well as for results.
    void responseReceived();

private:
    unsigned int m_id;
    QString m_method;
    QVariantList m_params;
    // The optional separates "nothing stored yet" from a successful response whose value is itself
    // an invalid variant.
    std::optional<QVariant> m_result;
    JsonRpcErrorCode m_errorCode = JsonRpcErrorCode::NoError;
    QString m_errorMessage;
    QVariant m_errorData;
};

} // namespace quorin::dusk::jsonRpc
