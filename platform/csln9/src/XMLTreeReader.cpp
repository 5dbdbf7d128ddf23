// The older XML library's reader: a small non-validating parser for untrusted documents.
#include "QuorinXML/XMLTreeReader.h"

#include "QuorinTools/QrThrow.h"
#include "QuorinTools/Utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace QuorinXML {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes of 0x80 and above pass, so each byte of a multi-byte UTF-8 character counts as part of a
// name. The unsigned copy is needed because a plain char may be negative there.
bool isNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-' || u >= 0x80;
}

bool isNameStart(char c) {
    return isNameChar(c) && c != '.' && c != '-' && !(c >= '0' && c <= '9');
}

// A recursive-descent parser over one in-memory text. Every method works at the shared cursor
// m_at: the caller tests for a marker with startsWith, and the method called steps over it and
// leaves the cursor just behind what it read. Nodes go into the tree as they are met, so a failure
// leaves a partly filled tree for the caller to discard. One instance serves one parse, since the
// cursor and the element count are not reset.
class Parser {
public:
    Parser(std::string_view text, const CXMLTreeReader::Limits& limits, IXMLCDataReader* cdataReader)
        : m_text(text), m_limits(limits), m_cdataReader(cdataReader) {}

    void parse(XIXMLElement& root) {
        // A byte order mark is skipped here, because otherwise its bytes would be taken for text
        // outside the root element.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_at = 3;
        const size_t invalid = Quorin::Utf8::firstInvalid(m_text.data(), m_text.size());
        if (invalid != m_text.size()) {
            // The cursor moves to the bad byte only so that fail reports the right line.
            m_at = invalid;
            fail("invalid UTF-8");
        }
        bool seenElement = false;
        while (true) {
            skipSpace();
            if (atEnd())
                break;
            if (startsWith("<?")) {
                // An XML declaration is allowed only while no header is recorded and no element
                // has been read.
                processingInstruction(&root, !seenElement && root.Headers().empty());
            } else if (startsWith("<!--")) {
                root.AddText(comment().c_str());
            } else if (startsWith("<!DOCTYPE") || startsWith("<!")) {
                // With no document type there are no declared entities, so a reference yields one
                // character at most and text cannot expand beyond the input. A CDATA section at
                // this level also ends up here.
                fail("document type declarations are not accepted");
            } else if (startsWith("<")) {
                if (seenElement)
                    fail("more than one root element");
                // The node passed in stands for the document: the root element becomes its child,
                // beside the headers and top-level comments.
                element(root, 1);
                seenElement = true;
            } else {
                fail("text outside the root element");
            }
        }
        if (!seenElement)
            fail("no root element");
    }

private:
    // The line is counted from the newlines before the cursor, and only on failure. When until
    // finds no terminator the cursor has not moved, so the line is where the unterminated body
    // starts.
    [[noreturn]] void fail(const char* reason) const {
        size_t line = 1;
        for (size_t i = 0; i < m_at && i < m_text.size(); ++i)
            line += m_text[i] == '\n' ? 1 : 0;
        Quorin::QrThrow::Signal("CXMLTreeReader::ReadTree - %s at line %zu", reason, line);
    }

    [[nodiscard]] bool atEnd() const { return m_at >= m_text.size(); }
    [[nodiscard]] bool startsWith(std::string_view prefix) const {
        return m_text.substr(m_at, prefix.size()) == prefix;
    }
    void skipSpace() {
        while (!atEnd() && isSpace(m_text[m_at]))
            ++m_at;
    }
    void expect(std::string_view token) {
        if (!startsWith(token))
            fail("unexpected character");
        m_at += token.size();
    }
    // The text up to the terminator, which is consumed.
    std::string_view until(std::string_view terminator, const char* what) {
        const size_t end = m_text.find(terminator, m_at);
        if (end == std::string_view::npos)
            fail(what);
        const std::string_view body = m_text.substr(m_at, end - m_at);
        m_at = end + terminator.size();
        return body;
    }

    std::string name() {
        const size_t start = m_at;
        if (atEnd() || !isNameStart(m_text[m_at]))
            fail("a name was expected");
        while (!atEnd() && isNameChar(m_text[m_at])) {
            // The limit counts bytes and is tested before each one is taken: with a limit of 3,
            // "abc" passes and "abcd" fails at the "d".
            if (m_at - start >= m_limits.maxNameLength)
                fail("name too long");
            ++m_at;
        }
        return std::string(m_text.substr(start, m_at - start));
    }

    // A reference after '&': the five predefined entities and character references only.
    void reference(std::string& out) {
        // The result goes straight to the output and is not scanned again, so "&amp;lt;" gives the
        // text "&lt;" and not "<".
        ++m_at;
        const std::string_view body = until(";", "unterminated reference");
        if (body == "lt") {
            out += '<';
        } else if (body == "gt") {
            out += '>';
        } else if (body == "amp") {
            out += '&';
        } else if (body == "quot") {
            out += '"';
        } else if (body == "apos") {
            out += '\'';
        } else if (body.size() > 1 && body[0] == '#') {
            // For "&#x41;" the body is "#x41", the digits are "41" in base 16, and the value 65
            // appends "A". Without the "x" the digits are decimal.
            const bool hex = body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            unsigned long value = 0;
            // All digits must be consumed, so "12z" fails. Zero is refused because a NUL would cut
            // the string short when it is passed on through c_str(). Values above 0x10FFFF are
            // replaced by 0x110000 before the cast to 32 bits; otherwise 0x100000041 could wrap
            // round to "A". The append comes last, so it runs only once the other tests have
            // passed.
            const auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size() ||
                value == 0 ||
                !Quorin::Utf8::append(static_cast<char32_t>(value > 0x10FFFF ? 0x110000 : value), out))
                fail("invalid character reference");
        } else {
            fail("entity references other than the predefined ones are not accepted");
        }
    }

    // With a null root the instruction is checked for form and then dropped, which is how content
    // treats instructions inside elements.
    void processingInstruction(XIXMLElement* root, bool mayBeDeclaration) {
        m_at += 2;
        const std::string target = name();
        std::string_view body = until("?>", "unterminated processing instruction");
        while (!body.empty() && isSpace(body.front()))
            body.remove_prefix(1);
        if (target == "xml") {
            if (!mayBeDeclaration)
                fail("misplaced XML declaration");
            checkEncoding(body);
        }
        if (root)
            root->AddHeader(target.c_str(), std::string(body).c_str());
    }

    // A declaration without an encoding is accepted, as parse has already checked the bytes as
    // UTF-8. Otherwise the value runs from the first quote after the word to the next quote of the
    // same kind, and is compared without regard to case.
    void checkEncoding(std::string_view declaration) {
        const size_t at = declaration.find("encoding");
        if (at == std::string_view::npos)
            return;
        const size_t quote = declaration.find_first_of("\"'", at);
        if (quote == std::string_view::npos)
            fail("malformed XML declaration");
        const size_t close = declaration.find(declaration[quote], quote + 1);
        if (close == std::string_view::npos)
            fail("malformed XML declaration");
        std::string encoding(declaration.substr(quote + 1, close - quote - 1));
        for (char& c : encoding)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (encoding != "UTF-8" && encoding != "UTF8")
            fail("only UTF-8 documents are read");
    }

    std::string comment() {
        m_at += 4;
        const std::string_view body = until("-->", "unterminated comment");
        return std::string(body);
    }

    void attributes(XIXMLElement& element) {
        int count = 0;
        while (true) {
            // Remembering the position shows whether any space was skipped: in a="1"b="2" the
            // cursor has not moved when "b" is reached, so the tag is refused.
            const size_t before = m_at;
            skipSpace();
            if (atEnd())
                fail("unterminated start tag");
            if (m_text[m_at] == '/' || m_text[m_at] == '>')
                return;
            if (m_at == before)
                fail("space expected between attributes");
            const std::string key = name();
            skipSpace();
            expect("=");
            skipSpace();
            if (atEnd() || (m_text[m_at] != '"' && m_text[m_at] != '\''))
                fail("quoted attribute value expected");
            const char quote = m_text[m_at++];
            std::string value;
            while (true) {
                if (atEnd())
                    fail("unterminated attribute value");
                const char c = m_text[m_at];
                if (c == quote) {
                    ++m_at;
                    break;
                }
                if (c == '<')
                    fail("'<' in an attribute value");
                if (c == '&') {
                    reference(value);
                    // The cursor is already past the semicolon, and a character from a reference
                    // skips the space conversion below: "&#10;" stays a newline, while a raw
                    // newline becomes a space.
                    continue;
                }
                value += isSpace(c) ? ' ' : c;
                ++m_at;
            }
            if (element.FindAttribute(key.c_str()))
                fail("duplicate attribute");
            if (++count > m_limits.maxAttributes)
                fail("too many attributes");
            element.AddAttribute(key.c_str(), value.c_str());
        }
    }

    // Recursion runs from element to content and back, so the depth limit also bounds the call
    // stack. The root element has depth 1, and the element count covers the whole document.
    void element(XIXMLElement& parent, int depth) {
        if (depth > m_limits.maxDepth)
            fail("elements nested too deeply");
        if (++m_elementCount > m_limits.maxElements)
            fail("too many elements");
        ++m_at;
        const std::string key = name();
        XIXMLElement& element = *parent.AddElement(key.c_str());
        attributes(element);
        // An empty-element tag returns before content runs, so <a/> gets no AddData call, whereas
        // <a></a> gets one with an empty string.
        if (startsWith("/>")) {
            m_at += 2;
            return;
        }
        expect(">");
        content(element, depth);
        expect("</");
        if (name() != key)
            fail("end tag does not match its start tag");
        skipSpace();
        expect(">");
    }

    // Stops in front of the end tag, which element consumes. The longer markers must be tested
    // first, since "</", "<![CDATA[" and "<!--" would also match the later "<!" or "<" tests. Text
    // is gathered across children and added once at the end: x<b/>y gives "xy".
    void content(XIXMLElement& element, int depth) {
        std::string text;
        bool sawText = false;
        bool sawBlock = false;
        while (true) {
            if (atEnd())
                fail("unterminated element");
            if (startsWith("</"))
                break;
            if (startsWith("<![CDATA[")) {
                m_at += 9;
                const std::string_view block = until("]]>", "unterminated CDATA section");
                cdata(element, block, text);
                // With a reader the block does not join the text, so it must not count as text;
                // sawBlock then keeps an element holding only such a block from getting empty
                // data.
                sawText = sawText || !m_cdataReader;
                sawBlock = true;
            } else if (startsWith("<!--")) {
                comment();
            } else if (startsWith("<?")) {
                processingInstruction(nullptr, false);
            } else if (startsWith("<!")) {
                fail("declarations are not accepted inside elements");
            } else if (startsWith("<")) {
                this->element(element, depth + 1);
            } else if (m_text[m_at] == '&') {
                reference(text);
                sawText = true;
            } else {
                // A run of plain characters up to the next markup or reference.
                const size_t end = std::min(m_text.find_first_of("<&", m_at), m_text.size());
                // The run holds at least one character, because the branches above took "<" and
                // "&", so the loop moves forward. Without further markup it reaches the end of the
                // text and the next pass fails.
                text.append(m_text.substr(m_at, end - m_at));
                m_at = end;
                sawText = true;
            }
        }
        const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        // Layout between child elements is not data; an element without children keeps its text.
        if (sawText && !(blank && element.GetChildCount() > 0))
            element.AddData(text.c_str());
        else if (!sawText && !sawBlock && element.GetChildCount() == 0)
            element.AddData("");
    }

    void cdata(XIXMLElement& element, std::string_view block, std::string& text) {
        if (!m_cdataReader) {
            text.append(block);
            return;
        }
        // The reader is called in mid-parse: the element already has its attributes and earlier
        // children, but not yet its text.
        CMemoryXMLReadStream stream(block);
        if (!m_cdataReader->ReadCData(&element, stream))
            fail("a CDATA block was refused");
    }

    // A view, so the string in ReadTree must outlive the parser.
    std::string_view m_text;
    // Never passes the end of the text; startsWith relies on this, as substr throws for a start
    // beyond the end.
    size_t m_at = 0;
    const CXMLTreeReader::Limits& m_limits;
    IXMLCDataReader* m_cdataReader;
    size_t m_elementCount = 0;
};

} // namespace

CXMLTreeReader::CXMLTreeReader(IXMLCDataReader* cdataReader) : CXMLTreeReader(cdataReader, Limits{}) {}

CXMLTreeReader::CXMLTreeReader(IXMLCDataReader* cdataReader, const Limits& limits)
    : m_cdataReader(cdataReader), m_limits(limits) {}

// Reads the whole stream into memory before parsing. The caller owns the returned tree.
XCXMLTree* CXMLTreeReader::ReadTree(XIXMLReadStream& stream) {
    std::string text;
    char buffer[64 * 1024];
    while (true) {
        const size_t n = stream.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        // Tested before the append, so the text never exceeds maxBytes, though exactly maxBytes is
        // accepted. A count larger than the buffer is refused too, as appending it would read past
        // the array.
        if (n > sizeof buffer || text.size() + n > m_limits.maxBytes)
            Quorin::QrThrow::Signal("CXMLTreeReader::ReadTree - document larger than %zu bytes",
                                    m_limits.maxBytes);
        text.append(buffer, n);
    }
    // The unique pointer frees the partly built tree if the parser throws; ownership is given up
    // only after parse returns.
    auto tree = std::make_unique<XCXMLTree>();
    Parser(text, m_limits, m_cdataReader).parse(*tree->GetRoot());
    return tree.release();
}

} // namespace QuorinXML
