#pragma once

#include "QuorinXML/XMLStream.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QuorinXML {

// The name of an element, compared with texts exactly (case-sensitive).
class XCXMLKey {
public:
    XCXMLKey() = default;
    explicit XCXMLKey(std::string name) : m_name(std::move(name)) {}
    bool operator==(const char* text) const { return text && m_name == text; }
    bool operator==(const XCXMLKey& other) const = default;
    [[nodiscard]] const std::string& str() const { return m_name; }
    [[nodiscard]] const char* c_str() const { return m_name.c_str(); }

private:
    std::string m_name;
};

// Something whose content can be dropped before it is written again.
class XIXMLNode {
public:
    virtual ~XIXMLNode() = default;
    // Drops the content (an element's attributes, data, CDATA block and children; a data's text).
    virtual void Empty() = 0;
};

// The text content of an element.
class XIXMLData : public XIXMLNode {
public:
    // A block that an element writes as its CDATA section; the element holds one reference.
    class IXMLCData {
    public:
        IXMLCData() = default;
        virtual ~IXMLCData() = default;
        IXMLCData(const IXMLCData&) = default;
        IXMLCData& operator=(const IXMLCData&) = default;
        // Writes the block's text (never containing "]]>") into the stream; true on success.
        virtual bool WriteCData(XIXMLWriteStream& stream) = 0;
        // Whether the block wants to be written as a CDATA section (the library's default: yes).
        virtual bool CDataSectionRequested() { return true; }
        virtual void AddRef() = 0;
        virtual void Release() = 0;
    };

    explicit XIXMLData(std::string text) : m_text(std::move(text)) {}
    void Empty() override { m_text.clear(); }

    [[nodiscard]] const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    // The text as a decimal integer; throws Quorin::XCException when it is not one.
    [[nodiscard]] int GetInt() const;
    void SetData(int value) { m_text = std::to_string(value); }

private:
    std::string m_text;
};

class XIXMLAttribute {
public:
    XIXMLAttribute(std::string name, std::string value)
        : m_name(std::move(name)), m_value(std::move(value)) {}
    virtual ~XIXMLAttribute() = default;
    [[nodiscard]] virtual const char* GetValue() const { return m_value.c_str(); }
    [[nodiscard]] const char* GetName() const { return m_name.c_str(); }
    void SetValue(std::string value) { m_value = std::move(value); }

private:
    std::string m_name;
    std::string m_value;
};

// An element of a tree: a name, attributes in order, optional text data, an optional CDATA
// block and children in order. The tree's root is a nameless element that also holds the
// document's header entries (processing instructions) and text entries (comments).
class XIXMLElement : public XIXMLNode {
public:
    explicit XIXMLElement(std::string name, XIXMLElement* parent = nullptr);
    ~XIXMLElement() override;
    XIXMLElement(const XIXMLElement&) = delete;
    XIXMLElement& operator=(const XIXMLElement&) = delete;

    void Empty() override;
    // Root only: a header entry <?target text?> and a text entry <!--text-->.
    virtual void AddHeader(const char* target, const char* text);
    virtual void AddText(const char* text);
    // Replaces the CDATA block; the element takes a reference on it (null removes it).
    virtual void SetCData(XIXMLData::IXMLCData* block);
    // Gives the element text data (replacing any) and returns it.
    virtual XIXMLData* AddData(const char* text);
    [[nodiscard]] virtual const XCXMLKey& GetKey() const { return m_key; }
    [[nodiscard]] virtual XIXMLData* GetData() const { return m_data.get(); }
    // The next element of the same parent, or null.
    [[nodiscard]] virtual XIXMLElement* GetNext() const;
    [[nodiscard]] virtual int GetChildCount() const { return static_cast<int>(m_children.size()); }
    [[nodiscard]] virtual XIXMLElement* GetChild(int index) const;

    XIXMLElement* AddElement(const char* name);
    [[nodiscard]] XIXMLElement* FindElement(const char* name) const;
    // Sets the attribute (replacing the value of one with that name) and returns it.
    XIXMLAttribute* AddAttribute(const char* name, const char* value);
    [[nodiscard]] XIXMLAttribute* FindAttribute(const char* name) const;
    [[nodiscard]] int GetAttributeCount() const { return static_cast<int>(m_attributes.size()); }
    [[nodiscard]] XIXMLAttribute* GetAttribute(int index) const;
    [[nodiscard]] XIXMLData::IXMLCData* GetCData() const { return m_cdata; }
    [[nodiscard]] XIXMLElement* GetParent() const { return m_parent; }

    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Headers() const {
        return m_headers;
    }
    [[nodiscard]] const std::vector<std::string>& Texts() const { return m_texts; }

private:
    XCXMLKey m_key;
    XIXMLElement* m_parent;
    int m_index = 0; // among the parent's children
    std::vector<std::unique_ptr<XIXMLAttribute>> m_attributes;
    std::unique_ptr<XIXMLData> m_data;
    XIXMLData::IXMLCData* m_cdata = nullptr;
    std::vector<std::unique_ptr<XIXMLElement>> m_children;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::vector<std::string> m_texts;
};

// A whole document.
class XCXMLTree {
public:
    XCXMLTree();
    virtual ~XCXMLTree();
    XCXMLTree(const XCXMLTree&) = delete;
    XCXMLTree& operator=(const XCXMLTree&) = delete;

    [[nodiscard]] XIXMLElement* GetRoot() const { return m_root.get(); }
    // Writes the document as UTF-8, asking every CDATA block to write its text; false when the
    // stream takes fewer bytes than given or a block fails.
    bool Write(XIXMLWriteStream& stream) const;

private:
    std::unique_ptr<XIXMLElement> m_root;
};

} // namespace QuorinXML
