// The stand-in XML library: trees read from untrusted documents and written back, and the
// utility library's throw helpers and reporter that it reports through.
#include "QuorinTools/QrThrow.h"
#include "QuorinTools/XCReporter.h"
#include "QuorinTools/XCThread.h"
#include "QuorinXML/XMLTreeReader.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace QuorinXML;

namespace {

// Each call builds its own stream and reader, so the limits and the CDATA reader apply to one
// document only. ReadTree hands back a raw pointer that the unique_ptr takes over; callers use the
// tree after stream and reader are gone, so it must not refer to either.
std::unique_ptr<XCXMLTree> parse(const std::string& text, const CXMLTreeReader::Limits& limits = {},
                                 IXMLCDataReader* cdata = nullptr) {
    CMemoryXMLReadStream stream(text);
    CXMLTreeReader reader(cdata, limits);
    return std::unique_ptr<XCXMLTree>(reader.ReadTree(stream));
}

// The expectation is not fatal: after a failed write the test goes on with whatever text the
// stream holds. A test that expects the write to fail has to call Write itself.
std::string write(const XCXMLTree& tree) {
    CStringXMLWriteStream out;
    EXPECT_TRUE(tree.Write(out));
    return out.text();
}

// The message of the exception that reading the text throws.
std::string refusal(const std::string& text, const CXMLTreeReader::Limits& limits = {}) {
    // The tree is dropped at once, since only the throw matters. An accepted document yields "<no
    // exception>", which matches no expected message, while an exception of another type passes
    // through and fails the test.
    return quorin::test::messageOf<Quorin::XCException>([&] { parse(text, limits); });
}

// The outermost element counts too: nested(2) gives "<a><a></a></a>".
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

} // namespace

TEST(XmlTree, ReadsElementsAttributesTextAndReferences) {
    const auto tree = parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made by hand -->\n"
                            "<Sln.Shader a=\"1 &lt; 2 &amp; &quot;x&quot;\" b='caf&#xE9;&#233;'>\n"
                            "  <Model>42</Model>\n  <Empty/>\n  <Blank></Blank>\n"
                            "  <Text>a &gt; b<!-- c --> &#x65E5;</Text>\n</Sln.Shader>");
    // GetRoot() is a holder above the document element, not that element itself. The top element
    // is found among its children, and the XML declaration and the leading comment hang on the
    // holder as well.
    const XIXMLElement* shader = tree->GetRoot()->FindElement("Sln.Shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->FindAttribute("a")->GetValue(), "1 < 2 & \"x\"");
    // Hexadecimal E9 is decimal 233, so both references name the same character and each becomes
    // the two UTF-8 bytes C3 A9.
    EXPECT_STREQ(shader->FindAttribute("b")->GetValue(), "caf\xC3\xA9\xC3\xA9");
    EXPECT_EQ(shader->GetData(), nullptr); // layout between children is no data
    EXPECT_EQ(shader->FindElement("Model")->GetData()->GetInt(), 42);
    // The two spellings of an empty element stay distinct: a self-closed one has no data object,
    // while a start and end tag with nothing between them give data whose text is empty.
    EXPECT_EQ(shader->FindElement("Empty")->GetData(), nullptr);
    ASSERT_NE(shader->FindElement("Blank")->GetData(), nullptr);
    EXPECT_EQ(shader->FindElement("Blank")->GetData()->GetText(), "");
    // The comment does not split the text: the parts before and after it join into one, with the
    // space that follows the comment kept.
    EXPECT_EQ(shader->FindElement("Text")->GetData()->GetText(), "a > b \xE6\x97\xA5");
    // Model, Empty, Blank and Text; the line breaks and indentation between them make no children.
    // The siblings are chained through GetNext, and the last one ends the chain with null.
    EXPECT_EQ(shader->GetChildCount(), 4);
    EXPECT_EQ(shader->GetChild(0)->GetNext(), shader->GetChild(1));
    EXPECT_EQ(shader->GetChild(3)->GetNext(), nullptr);
    ASSERT_EQ(tree->GetRoot()->Headers().size(), 1u);
    EXPECT_EQ(tree->GetRoot()->Headers()[0].first, "xml");
    EXPECT_EQ(tree->GetRoot()->Texts(), std::vector<std::string>{" made by hand "});
}

TEST(XmlTree, WritesWhatReadsBackTheSame) {
    XCXMLTree tree;
    XIXMLElement& root = *tree.GetRoot();
    root.AddHeader("xml", "version=\"1.0\" encoding=\"UTF-8\"");
    // An XML comment may not contain two hyphens in a row or end in one, so the writer puts a
    // space after the hyphens concerned. The text therefore comes back changed, as the last check
    // of this test shows.
    root.AddText("copyright -- the maker-");
    XIXMLElement& top = *root.AddElement("Top");
    // By the XML rules a line feed or tab in an attribute value is read as a space unless it was
    // written as a character reference, which makes these two the hard part of the value.
    top.AddAttribute("quote", "say \"hi\" & <bye>\n\ttab");
    // Two traps for element text: "]]>" may not stand there literally, and a bare carriage return
    // is read as a line feed under the XML rules.
    top.AddElement("Text")->AddData("line 1\nline 2 < 3 & ]]> \r end");
    XIXMLElement& mixed = *top.AddElement("Mixed");
    // Data beside a child element: layout added by the writer around the child would become part
    // of this text, so the spaces must come back exactly as given.
    mixed.AddData("  spaced  ");
    mixed.AddElement("Child")->AddAttribute("k", "v");
    top.AddElement("Empty")->AddData("");
    top.AddElement("None");

    const std::string first = write(tree);
    const auto again = parse(first);
    // Comparing the second output with the first covers the whole tree, including what the single
    // checks below don't name. The comment changed by the first write is already legal, so the
    // second write leaves it alone.
    EXPECT_EQ(write(*again), first);
    const XIXMLElement& top2 = *again->GetRoot()->FindElement("Top");
    EXPECT_STREQ(top2.FindAttribute("quote")->GetValue(), "say \"hi\" & <bye>\n\ttab");
    EXPECT_EQ(top2.FindElement("Text")->GetData()->GetText(), "line 1\nline 2 < 3 & ]]> \r end");
    EXPECT_EQ(top2.FindElement("Mixed")->GetData()->GetText(), "  spaced  ");
    EXPECT_EQ(top2.FindElement("Empty")->GetData()->GetText(), "");
    EXPECT_EQ(top2.FindElement("None")->GetData(), nullptr);
    EXPECT_EQ(again->GetRoot()->Texts()[0], "copyright - - the maker- ");
}

TEST(XmlTree, RefusesEntityDefinitionsAndExternalEntities) {
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">]><lolz>&lol2;</lolz>";
    EXPECT_EQ(refusal(laughs),
              "CXMLTreeReader::ReadTree - document type declarations are not accepted at line 1");
    const std::string external = "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<a>&x;</a>";
    EXPECT_EQ(refusal(external),
              "CXMLTreeReader::ReadTree - document type declarations are not accepted at line 1");
    EXPECT_EQ(refusal("<a>\n&x;</a>"), "CXMLTreeReader::ReadTree - entity references other than the "
                                       "predefined ones are not accepted at line 2");
    EXPECT_EQ(refusal("<a><!ENTITY x \"y\"></a>"),
              "CXMLTreeReader::ReadTree - declarations are not accepted inside elements at line 1");
}

TEST(XmlTree, RefusesMalformedDocuments) {
    // Each reason is only a part of the message, so the prefix and line number are free to change.
    // The three bad character references are zero, a surrogate, and the first number past the last
    // Unicode character; the byte C3 opens a two-byte sequence that '<' cannot finish.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "no root element"},
        {"<a>", "unterminated element"},
        {"<a></b>", "end tag does not match its start tag"},
        {"<a/><b/>", "more than one root element"},
        {"text<a/>", "text outside the root element"},
        {"<a x=\"1\" x=\"2\"/>", "duplicate attribute"},
        {"<a x=1/>", "quoted attribute value expected"},
        {"<a x=\"<\"/>", "'<' in an attribute value"},
        {"<a>&#0;</a>", "invalid character reference"},
        {"<a>&#xD800;</a>", "invalid character reference"},
        {"<a>&#x110000;</a>", "invalid character reference"},
        {"<a>&amp</a>", "unterminated reference"},
        {"<a>\xC3</a>", "invalid UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "only UTF-8 documents are read"},
        {"<a/><?xml version=\"1.0\"?>", "misplaced XML declaration"},
        {"<a><![CDATA[x</a>", "unterminated CDATA section"},
        {"<1a/>", "a name was expected"},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.text);
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.text << " gave: " << message;
    }
}

TEST(XmlTree, BoundsSizeDepthElementsAttributesAndNames) {
    CXMLTreeReader::Limits limits;
    limits.maxDepth = 256;
    // The limit itself is still allowed and the outermost element counts as depth 1, so 256 nested
    // elements pass and 257 do not.
    EXPECT_NO_THROW(parse(nested(256), limits));
    EXPECT_NE(refusal(nested(257), limits).find("elements nested too deeply"), std::string::npos);

    CXMLTreeReader::Limits small;
    small.maxBytes = 64;
    // The tags add 7 bytes to the 100 of text, so the document has 107 bytes against a limit of
    // 64.
    EXPECT_NE(refusal("<a>" + std::string(100, 'x') + "</a>", small).find("document larger than 64 bytes"),
              std::string::npos);
    // Starting again from the default limits keeps the previous bound from causing the next
    // refusal.
    small = {};
    small.maxElements = 3;
    // The outermost element counts: a, b and c make three, and d is the fourth.
    EXPECT_NO_THROW(parse("<a><b/><c/></a>", small));
    EXPECT_NE(refusal("<a><b/><c/><d/></a>", small).find("too many elements"), std::string::npos);
    small = {};
    small.maxAttributes = 2;
    EXPECT_NE(refusal("<a x=\"1\" y=\"2\" z=\"3\"/>", small).find("too many attributes"), std::string::npos);
    small = {};
    small.maxNameLength = 8;
    // The name has nine characters, one more than allowed.
    EXPECT_NE(refusal("<abcdefghi/>", small).find("name too long"), std::string::npos);
}

namespace {

// Records the CDATA blocks it is given; refuses them when asked to.
class CDataCollector final : public IXMLCDataReader {
public:
    bool ReadCData(XIXMLElement* element, XIXMLReadStream& stream) override {
        std::string text;
        // Smaller than the 9-byte block of the test, so the loop must read at least twice and join
        // the pieces. A read of 0 bytes marks the end of the block.
        char buffer[7];
        size_t n = 0;
        while ((n = stream.read(buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        // The block is recorded before the answer is given, so a refused one is kept here as well.
        blocks.emplace_back(element->GetKey().str(), text);
        return accept;
    }
    std::vector<std::pair<std::string, std::string>> blocks;
    // When false, ReadCData reports failure and the reader turns that into an XCException.
    bool accept = true;
};

// A CDATA block written by its owner.
class HexBlock final : public XIXMLData::IXMLCData {
public:
    explicit HexBlock(std::string text) : m_text(std::move(text)) {}
    bool WriteCData(XIXMLWriteStream& stream) override {
        // A short write counts as failure, which makes the writing of the whole tree fail.
        return stream.write(m_text.data(), m_text.size()) == m_text.size();
    }
    // The references are only counted and the block never deletes itself, so it can live on the
    // test's stack and the count can be read after the tree is gone.
    void AddRef() override { ++references; }
    void Release() override { --references; }
    int references = 0;

private:
    std::string m_text;
};

} // namespace

TEST(XmlTree, HandsCDataBlocksToItsReaderAndWritesThemThroughTheirOwner) {
    CDataCollector collector;
    const auto tree = parse("<S><Preview.Image><![CDATA[0A0B<&>0C]]></Preview.Image></S>", {}, &collector);
    ASSERT_EQ(collector.blocks.size(), 1u);
    EXPECT_EQ(collector.blocks[0].first, "Preview.Image");
    EXPECT_EQ(collector.blocks[0].second, "0A0B<&>0C");

    collector.accept = false;
    EXPECT_THROW(parse("<S><![CDATA[x]]></S>", {}, &collector), Quorin::XCException);
    // Without a reader, a block is element text.
    EXPECT_EQ(parse("<S>a<![CDATA[<b>]]></S>")->GetRoot()->GetChild(0)->GetData()->GetText(), "a<b>");

    HexBlock block("FFEE");
    {
        XCXMLTree out;
        out.GetRoot()->AddElement("S")->SetCData(&block);
        EXPECT_EQ(block.references, 1);
        EXPECT_EQ(write(out), "<S><![CDATA[FFEE]]></S>\n");
        // Emptying the element gives its reference back. The block is then set again so that the
        // end of the scope shows the tree's destruction doing the same.
        out.GetRoot()->GetChild(0)->Empty();
        EXPECT_EQ(block.references, 0);
        out.GetRoot()->GetChild(0)->SetCData(&block);
    }
    EXPECT_EQ(block.references, 0); // the element released its reference with the tree

    // The "]]>" in the block would end the CDATA section early and leave "b" outside it, so Write
    // has to report failure.
    HexBlock breaking("a]]>b");
    XCXMLTree bad;
    bad.GetRoot()->AddElement("S")->SetCData(&breaking);
    CStringXMLWriteStream out;
    EXPECT_FALSE(bad.Write(out));
    bad.GetRoot()->GetChild(0)->SetCData(nullptr);
}

TEST(XmlData, ReadsOnlyWholeIntegers) {
    XIXMLData data("  -17");
    EXPECT_EQ(data.GetInt(), -17);
    data.SetData(5);
    EXPECT_EQ(data.GetText(), "5");
    // Nothing is read in part: "4x" does not give 4, and 99999999999 does not fit a 32-bit int, so
    // each of these throws.
    for (const char* text : {"", "4x", "x", "99999999999"}) {
        XIXMLData bad(text);
        EXPECT_THROW((void)bad.GetInt(), Quorin::XCException) << text;
    }
}

TEST(QuorinTools, ThrowHelpersCarryTheirFormattedMessage) {
    try {
        Quorin::QrThrow::IfFalse(false, "XCXMLShader::Init - %s %d", "Already have tree", 2);
        FAIL() << "no throw";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "XCXMLShader::Init - Already have tree 2");
    }
    EXPECT_NO_THROW(Quorin::QrThrow::IfFalse(true, "never"));
    const int something = 0;
    EXPECT_NO_THROW(Quorin::QrThrow::IfNULL(&something));
    EXPECT_THROW(Quorin::QrThrow::IfNULL(nullptr), Quorin::XCException);
    // EXPECT_THROW accepts derived types, so this requires the formatted overload to throw
    // something that handlers of std::runtime_error catch.
    EXPECT_THROW(Quorin::QrThrow::IfNULL(nullptr, "null %s", "thing"), std::runtime_error);
}

TEST(QuorinTools, ReporterSendsWarningsAndMessagesToItsSink) {
    std::vector<std::pair<int, std::string>> seen;
    // SetSink returns the sink it replaces, and this puts it back however the test ends, also when
    // an ASSERT returns early. Otherwise the reporter would keep a lambda that refers to the
    // destroyed vector.
    struct Restore {
        Quorin::XCReporter::Sink previous;
        ~Restore() { Quorin::XCReporter::SetSink(std::move(previous)); }
    } restore{Quorin::XCReporter::SetSink(
        [&](int type, const std::string& text) { seen.emplace_back(type, text); })};
    Quorin::XCReporter::Warning("XCXMLShader::ReadCData - %s", "Error reading preview image");
    Quorin::XCReporter::Message(0, "Can't start %s", "thread");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(Quorin::XCReporter::kWarning,
                                      std::string("XCXMLShader::ReadCData - Error reading preview image")));
    EXPECT_EQ(seen[1], std::make_pair(0, std::string("Can't start thread")));
}

TEST(QuorinTools, ThreadsRunTheirBodyOnceStartedAndCanBeStartedAgain) {
    class Counter final : public Quorin::XCThread {
    public:
        Counter() : XCThread("counter") {}
        // The join has to happen in this class: once its destructor is done, the counter and the
        // Run override are gone, and a body still running would use them.
        ~Counter() override { Join(); }
        std::atomic<int> runs{0};

    private:
        void Run() override { ++runs; }
    };
    Counter counter;
    EXPECT_EQ(counter.GetName(), "counter");
    ASSERT_TRUE(counter.Start());
    counter.Join();
    EXPECT_FALSE(counter.IsRunning());
    // A joined thread object can be started again; each start runs the body once, hence two runs
    // at the end.
    ASSERT_TRUE(counter.Start());
    counter.Join();
    EXPECT_EQ(counter.runs.load(), 2);
}
