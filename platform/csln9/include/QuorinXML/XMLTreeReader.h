#pragma once

#include "QuorinXML/XMLTree.h"

#include <cstddef>
#include <memory>

namespace QuorinXML {

// Receives the CDATA blocks that the reader meets, each as a stream over the block's text.
class IXMLCDataReader {
public:
    virtual bool ReadCData(XIXMLElement* element, XIXMLReadStream& stream) = 0;

protected:
    ~IXMLCDataReader() = default;
};

// Reads a UTF-8 document into a tree. Documents are untrusted: document type declarations (and
// with them every entity definition and external entity) are refused, only the five predefined
// entities and character references are expanded, and the size, depth, element count, attribute
// count and name length are bounded. Every violation throws Quorin::XCException naming the line.
class CXMLTreeReader {
public:
    struct Limits {
        size_t maxBytes = size_t{256} << 20;
        int maxDepth = 256;
        size_t maxElements = size_t{4} << 20;
        int maxAttributes = 256;
        size_t maxNameLength = 256;
    };

    // The reader hands CDATA blocks to cdataReader; without one, a block becomes element text.
    explicit CXMLTreeReader(IXMLCDataReader* cdataReader = nullptr);
    CXMLTreeReader(IXMLCDataReader* cdataReader, const Limits& limits);
    virtual ~CXMLTreeReader() = default;

    // A new tree owned by the caller.
    [[nodiscard]] XCXMLTree* ReadTree(XIXMLReadStream& stream);

private:
    IXMLCDataReader* m_cdataReader;
    Limits m_limits;
};

} // namespace QuorinXML
