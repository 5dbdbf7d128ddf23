#pragma once

#include <QObject>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

// Base of the controllers bound to the open document: a QObject that keeps the document it
// works on. The document outlives every controller (the System owns it for the whole run).
class Controller : public QObject {
    Q_OBJECT

public:
    explicit Controller(dawn::Document* document, QObject* parent = nullptr);
    ~Controller() override;

    [[nodiscard]] dawn::Document* document() const { return m_document; }

private:
    dawn::Document* m_document;
};

} // namespace quorin::dusk
