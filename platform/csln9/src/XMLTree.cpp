// The older XML library's tree and its writer.
#include "QuorinXML/XMLTree.h"

#include "QuorinTools/QrThrow.h"

#include <charconv>
#include <cstring>

namespace QuorinXML {

CSimpleXMLReadStream::~CSimpleXMLReadStream() {
    if (m_file)
        std::fclose(m_file);
}

// Without an open file this gives 0, the same as the end of the input.
size_t CSimpleXMLReadStream::read(void* buffer, size_t count) {
    return m_file ? std::fread(buffer, 1, count, m_file) : 0;
}

size_t CMemoryXMLReadStream::read(void* buffer, size_t count) {
    // m_at never passes the size, so the subtraction cannot wrap, and at the end n is 0.
    const size_t n = std::min(count, m_bytes.size() - m_at);
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_at, n);
    m_at += n;
    return n;
}

size_t CStringXMLWriteStream::write(const void* buffer, size_t count) {
    m_text.append(static_cast<const char*>(buffer), count);
    return count;
}

// Leading blanks are skipped but trailing ones are not: " 42" gives 42, while "42 " and an empty
// text throw.
int XIXMLData::GetInt() const {
    int value = 0;
    const char* begin = m_text.data();
    const char* end = begin + m_text.size();
    while (begin < end && (*begin == ' ' || *begin == '\n' || *begin == '\t' || *begin == '\r'))
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || begin == end || stop != end)
        Quorin::QrThrow::Signal("XIXMLData::GetInt - '%s' is not an integer", m_text.c_str());
    return value;
}

XIXMLElement::XIXMLElement(std::string name, XIXMLElement* parent)
    : m_key(std::move(name)), m_parent(parent) {}

XIXMLElement::~XIXMLElement() {
    // Gives back the reference on the CDATA block. The other members clean up after themselves.
    SetCData(nullptr);
}

// Drops attributes, text, CDATA and children, which invalidates pointers to them. The key, the
// headers and the comment texts stay.
void XIXMLElement::Empty() {
    m_attributes.clear();
    m_data.reset();
    SetCData(nullptr);
    m_children.clear();
}

void XIXMLElement::AddHeader(const char* target, const char* text) {
    m_headers.emplace_back(target ? target : "", text ? text : "");
}

// Only the texts of the tree's root are written, as comments ahead of the first element.
void XIXMLElement::AddText(const char* text) {
    m_texts.emplace_back(text ? text : "");
}

void XIXMLElement::SetCData(XIXMLData::IXMLCData* block) {
    // The new block is referenced before the old one is released, so setting the block that is
    // already held cannot destroy it.
    if (block)
        block->AddRef();
    if (m_cdata)
        m_cdata->Release();
    m_cdata = block;
}

// Replaces earlier data. Null or empty text still creates a data object, so the element is written
// as <a></a> rather than <a/>.
XIXMLData* XIXMLElement::AddData(const char* text) {
    m_data = std::make_unique<XIXMLData>(text ? text : "");
    return m_data.get();
}

// Uses the position stored by AddElement(). It gives null after the last child and for an element
// without a parent.
XIXMLElement* XIXMLElement::GetNext() const {
    return m_parent ? m_parent->GetChild(m_index + 1) : nullptr;
}

XIXMLElement* XIXMLElement::GetChild(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_children.size())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

XIXMLElement* XIXMLElement::AddElement(const char* name) {
    // Each child is allocated on its own, so pointers handed out earlier stay valid when the
    // vector grows.
    m_children.push_back(std::make_unique<XIXMLElement>(name ? name : "", this));
    m_children.back()->m_index = static_cast<int>(m_children.size()) - 1;
    return m_children.back().get();
}

// Looks at direct children only and gives the first match in document order.
XIXMLElement* XIXMLElement::FindElement(const char* name) const {
    for (const auto& child : m_children) {
        if (child->GetKey() == name)
            return child.get();
    }
    return nullptr;
}

XIXMLAttribute* XIXMLElement::AddAttribute(const char* name, const char* value) {
    // Names stay unique within an element. A repeated name changes the value in place and keeps
    // the attribute's position.
    if (XIXMLAttribute* existing = FindAttribute(name)) {
        existing->SetValue(value ? value : "");
        return existing;
    }
    m_attributes.push_back(std::make_unique<XIXMLAttribute>(name ? name : "", value ? value : ""));
    return m_attributes.back().get();
}

XIXMLAttribute* XIXMLElement::FindAttribute(const char* name) const {
    if (!name)
        return nullptr;
    for (const auto& attribute : m_attributes) {
        if (std::strcmp(attribute->GetName(), name) == 0)
            return attribute.get();
    }
    return nullptr;
}

XIXMLAttribute* XIXMLElement::GetAttribute(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_attributes.size())
        return nullptr;
    return m_attributes[static_cast<size_t>(index)].get();
}

// The root is a nameless container. Its children are the top-level elements of the output.
XCXMLTree::XCXMLTree() : m_root(std::make_unique<XIXMLElement>("")) {}

XCXMLTree::~XCXMLTree() = default;

namespace {

// Escapes text for element content or (inAttribute) a double-quoted attribute value. Control
// characters become character references so that they read back unchanged.
std::string escape(const std::string& text, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        default:
            // Newline and tab stay plain in content but not in attributes, where an XML parser
            // would turn them into spaces. The unsigned cast lets the bytes of multi-byte UTF-8
            // characters through unchanged.
            if (static_cast<unsigned char>(c) < 0x20 && (inAttribute || (c != '\n' && c != '\t'))) {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
                out += reference;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Writes elements recursively to a stream. An error does not stop the output; it clears m_ok for
// good, and Write() reports it once at the end.
class Writer {
public:
    explicit Writer(XIXMLWriteStream& stream) : m_stream(stream) {}

    void put(const std::string& text) {
        if (m_stream.write(text.data(), text.size()) != text.size())
            m_ok = false;
    }

    void element(const XIXMLElement& element, int depth, bool indent) {
        const std::string margin = indent ? std::string(static_cast<size_t>(depth) * 2, ' ') : std::string();
        put(margin + "<" + element.GetKey().str());
        for (int i = 0; i < element.GetAttributeCount(); ++i) {
            const XIXMLAttribute* attribute = element.GetAttribute(i);
            put(std::string(" ") + attribute->GetName() + "=\"" + escape(attribute->GetValue(), true) + "\"");
        }
        const XIXMLData* data = element.GetData();
        XIXMLData::IXMLCData* cdata = element.GetCData();
        // The short form is only for an element with nothing inside.
        if (!data && !cdata && element.GetChildCount() == 0) {
            put(indent ? "/>\n" : "/>");
            return;
        }
        put(">");
        if (data)
            put(escape(data->GetText(), false));
        if (cdata)
            writeCData(*cdata);
        // Children of an element with text are written without layout, so that the text reads
        // back exactly as it was.
        const bool childIndent = indent && !data && !cdata;
        // Once an element has text or CDATA, its whole subtree is written without margins or line
        // breaks, since the added blanks would become part of that text.
        if (element.GetChildCount() > 0 && childIndent)
            put("\n");
        for (int i = 0; i < element.GetChildCount(); ++i)
            this->element(*element.GetChild(i), depth + 1, childIndent);
        // The line break after the closing tag follows the element's own indent flag, because it
        // lies outside its text. The margin is needed only if the children were put on their own
        // lines.
        put((childIndent && element.GetChildCount() > 0 ? margin : std::string()) + "</" +
            element.GetKey().str() + (indent ? ">\n" : ">"));
    }

    void writeCData(XIXMLData::IXMLCData& block) {
        // The block is collected in memory first, so that it can be checked before any of it
        // reaches the stream. A refused block is left out and the rest of the document is still
        // written.
        CStringXMLWriteStream text;
        if (!block.WriteCData(text)) {
            m_ok = false;
            return;
        }
        // This sequence would end a CDATA section early.
        if (text.text().find("]]>") != std::string::npos) {
            m_ok = false;
            return;
        }
        if (block.CDataSectionRequested())
            put("<![CDATA[" + text.text() + "]]>");
        else
            put(escape(text.text(), false));
    }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    XIXMLWriteStream& m_stream;
    bool m_ok = true;
};

std::string commentText(const std::string& text) {
    // "--" may not appear inside a comment, nor may it end with "-".
    std::string out;
    // A space goes between two adjacent hyphens and after a final one: "a--b" becomes "a- -b" and
    // "---" becomes "- - - ".
    for (const char c : text) {
        if (c == '-' && !out.empty() && out.back() == '-')
            out += ' ';
        out += c;
    }
    if (!out.empty() && out.back() == '-')
        out += ' ';
    return out;
}

} // namespace

// Writes the headers, then the comments, then the elements. False means that a write fell short or
// a CDATA block was refused, and the stream may then hold an incomplete document.
bool XCXMLTree::Write(XIXMLWriteStream& stream) const {
    Writer writer(stream);
    for (const auto& [target, text] : m_root->Headers())
        writer.put("<?" + target + (text.empty() ? "" : " " + text) + "?>\n");
    for (const auto& text : m_root->Texts())
        writer.put("<!--" + commentText(text) + "-->\n");
    for (int i = 0; i < m_root->GetChildCount(); ++i)
        writer.element(*m_root->GetChild(i), 0, true);
    return writer.ok();
}

} // namespace QuorinXML
