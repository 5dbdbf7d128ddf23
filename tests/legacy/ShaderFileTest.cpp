// Shader files: the preview picture's hexadecimal form, the shader-kind table, the walk over
// node trees, the fix-ups and gamma correction of old node trees, and shader documents read,
// upgraded and written.
#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"
#include "QrSln/QrvImage.h"
#include "QrSln/SlnShaderFixes.h"
#include "QrSln/XCXMLImage.h"
#include "QrSln/XCXMLShader.h"
#include "QuorinTools/QrThrow.h"
#include "QuorinTools/XCReporter.h"
#include "QuorinXML/XMLStream.h"
#include "support/ErrorText.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Quorin::XCXMLImage;
using Quorin::Vexil::XCXMLShader;
using Qrv::qrv_RGBAn8;

namespace {

// Holds one reference on a reference-counted object of the image model.
template <typename T> struct Ref {
    // Adds a reference instead of taking over one the caller holds. A freshly made image passed in
    // is therefore kept alive by this holder, and the destructor gives back exactly what was added
    // here.
    explicit Ref(T* object) : p(object) { p->addRef(); }
    ~Ref() { p->release(); }
    // A default copy would share the pointer without adding a reference, yet both destructors
    // would release it, so copying is ruled out.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* p;
};

// Fills the image row by row from the list. The list may be shorter than width times height, in
// which case the other pixels keep their initial value, but it must not be longer, since the loop
// writes without checking the size.
Ref<XCXMLImage> image(uint32_t width, uint32_t height, const std::vector<qrv_RGBAn8>& pixels = {}) {
    Ref<XCXMLImage> result(new XCXMLImage(width, height, true, 0));
    for (size_t i = 0; i < pixels.size(); ++i)
        result->pixels()[i] = pixels[i];
    // The local holder cannot be copied, so a second one is built on the same pointer. It adds its
    // reference before the local one is destroyed, so the count does not drop to zero on the way
    // out.
    return Ref<XCXMLImage>(result.p);
}

// WriteCData must report success even for an image without pixels, where the text stays empty.
std::string hexOf(XCXMLImage& picture) {
    QuorinXML::CStringXMLWriteStream out;
    EXPECT_TRUE(picture.WriteCData(out));
    return out.text();
}

// Reads the text into the given picture and gives back the message of the XCException raised. The
// picture belongs to the caller, so a test can look afterwards at what a failed read left in it.
std::string readError(XCXMLImage& picture, const std::string& text) {
    return quorin::test::messageOf<Quorin::XCException>([&] {
        QuorinXML::CMemoryXMLReadStream in(text);
        picture.Read(in);
    });
}

void readHex(XCXMLImage& picture, const std::string& text) {
    QuorinXML::CMemoryXMLReadStream in(text);
    picture.Read(in);
}

// Collects the utility library's warnings while it lives.
class Warnings {
public:
    // The sink captures this object, so it must be gone before texts is. The destructor body puts
    // the previous sink back before the members are destroyed. Sinks nest only if they are
    // restored in reverse order, which scoped locals ensure.
    Warnings() {
        m_previous = Quorin::XCReporter::SetSink([this](int, const std::string& text) { texts.push_back(text); });
    }
    ~Warnings() { Quorin::XCReporter::SetSink(std::move(m_previous)); }
    std::vector<std::string> texts;

private:
    Quorin::XCReporter::Sink m_previous;
};

// The components are listed red, green, blue, alpha, but the hexadecimal form puts the last one
// first: P is written as 04010203 and Q as 10ABCDEF. R is equal to a cleared pixel, which the
// resize test relies on.
constexpr qrv_RGBAn8 P{1, 2, 3, 4};
constexpr qrv_RGBAn8 Q{0xAB, 0xCD, 0xEF, 0x10};
constexpr qrv_RGBAn8 R{0, 0, 0, 0};
constexpr qrv_RGBAn8 S{255, 255, 255, 255};

using quorin::test::id;
using quorin::test::newManager;

// A node of the material's tree with the value views given, added under the parent (or made
// the root).
ISlnTCENode* addNode(ISlnMaterial* material, ISlnTCENode* parent, int32_t kind, int views) {
    // The views argument is a bit mask of ESlnValueView values, and each bit set adds that view to
    // the new node. With a null parent the node becomes the root of the tree.
    ISlnTCE* tce = material->getTCE();
    ISlnTCENode* node = tce->createNode(kind);
    for (const ESlnValueView view : {eSlnViewParameters, eSlnViewUserMap, eSlnViewExtra1, eSlnViewExtra2}) {
        if (views & view)
            node->addValueView(view);
    }
    if (parent)
        parent->addChild(node);
    else
        tce->setRootNode(node);
    // createNode hands over a reference, which is given back once the tree holds the node. The
    // pointer returned is therefore borrowed: it stays good while the node remains in a living
    // tree, and callers must not release it.
    node->release();
    return node;
}

} // namespace

TEST(XmlImage, WritesRunAndLiteralBlocksInUpperCaseHex) {
    // Five words of eight digits: format 1, width 1, height 1, a run count of 1 and the pixel. No
    // literal block follows, because the run already covers the picture.
    auto one = image(1, 1, {Q});
    EXPECT_EQ(hexOf(*one.p), "00000001000000010000000100000001" "10ABCDEF");

    // Runs and literal blocks take turns, starting with a run. The first R still belongs to the
    // literal block and just the second one forms the next run, so the counts 2 + 2 + 1 + 1 add up
    // to the six pixels.
    auto mixed = image(6, 1, {P, P, Q, R, R, S});
    EXPECT_EQ(hexOf(*mixed.p), std::string("00000001") + "00000006" + "00000001" + // format, size
                                   "00000002" "04010203" +                          // run of 2 P
                                   "00000002" "10ABCDEF" "00000000" +               // literal Q R
                                   "00000001" "00000000" +                          // run of 1 R
                                   "00000001" "FFFFFFFF");                          // literal S

    // New pixels are zero, so the picture is a single run that crosses the row boundary: 300 is
    // 12C, and 300 * 2 = 600 is 258 in hexadecimal.
    auto flat = image(300, 2);
    EXPECT_EQ(hexOf(*flat.p), "00000001" "0000012C" "00000002" "00000258" "00000000");

    // Without any area not even the format and size are written.
    auto empty = image(0, 5);
    EXPECT_EQ(hexOf(*empty.p), "");
}

TEST(XmlImage, ReadsBackWhatItWrote) {
    // No two neighbouring pixels are equal here, so the data travels almost wholly in a literal
    // block. The largest component is 34 * 3 = 102, which fits a byte without wrapping.
    std::vector<qrv_RGBAn8> pixels;
    for (int i = 0; i < 7 * 5; ++i)
        pixels.push_back(i % 3 == 0 ? P : qrv_RGBAn8{static_cast<unsigned char>(i), 7, 9, static_cast<unsigned char>(i * 3)});
    auto written = image(7, 5, pixels);
    // The target starts without pixels, so its size must come from the text.
    auto read = image(0, 0);
    readHex(*read.p, hexOf(*written.p));
    ASSERT_EQ(read->width(), 7u);
    ASSERT_EQ(read->height(), 5u);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(read->pixels()[i], pixels[i]) << i;

    // The variant written least significant byte first: counts and sizes reversed.
    auto little = image(0, 0);
    // The first word, 01000000, is format 1 with its bytes reversed and tells the reader how to
    // take the numbers that follow. The pixel word keeps its usual order: 04010203 is still P.
    readHex(*little.p, "01000000" "02000000" "01000000" "02000000" "04010203");
    ASSERT_EQ(little->width(), 2u);
    EXPECT_EQ(little->at(1, 0), P);
}

TEST(XmlImage, RefusesDamagedTextBeforeAllocating) {
    // The same picture serves every damaged text below, so each failed read must leave its size
    // and pixels alone for the checks at the end to hold.
    auto picture = image(2, 1, {P, Q});
    // Lower-case digits are refused: the size and the run count are valid here, and the letters of
    // the pixel word cause the error.
    EXPECT_EQ(readError(*picture.p, "00000001" "00000001" "00000001" "00000001" "10abcdef"),
              "XCXMLImage::ReadHex - Invalid hex value");
    // Seven digits are one short of a whole word, which counts as the end of the stream and not as
    // a bad digit.
    EXPECT_EQ(readError(*picture.p, "0000000"), "XCXMLImage::ReadHex - Read stream error");
    EXPECT_EQ(readError(*picture.p, "00000002"), "Unknown format");
    EXPECT_EQ(readError(*picture.p, "00000003" "00000001"), "Unknown format");
    // The picture has 2 * 1 = 2 pixels but the run claims 3. A block may not go past the area the
    // header states.
    EXPECT_EQ(readError(*picture.p, "00000001" "00000002" "00000001" "00000003" "04010203"),
              "XCXMLImage::Read - Wrong data");
    // The run takes 1 of 3 pixels and the literal block then claims 3 more. The text stops right
    // after that count, so the message also shows that the count is checked before any literal
    // pixel is read; otherwise this would be a stream error.
    EXPECT_EQ(readError(*picture.p, "00000001" "00000003" "00000001" "00000001" "04010203" "00000003"),
              "XCXMLImage::Read - Wrong data");
    // A stated size far beyond the data: refused, nothing allocated (no 16 GiB buffer).
    EXPECT_EQ(readError(*picture.p, "00000001" "00010000" "00010000" "FFFFFFFF" "04010203"),
              "XCXMLImage::Read - Wrong data");
    // Sizes whose product leaves 32 bits.
    EXPECT_EQ(readError(*picture.p, "00000001" "FFFFFFFF" "FFFFFFFF"), "XCXMLImage::Read - Wrong data");
    // A size that the data does not fill ends in a read error; none of it reached the image.
    EXPECT_EQ(readError(*picture.p, "00000001" "00000064" "00000064" "00000005" "04010203" "00000000"),
              "XCXMLImage::ReadHex - Read stream error");
    // The original two pixels survive all the refusals above: a read replaces the picture's
    // contents only once the data has proved complete.
    ASSERT_EQ(picture->width(), 2u);
    EXPECT_EQ(picture->at(0, 0), P);
    EXPECT_EQ(picture->at(1, 0), Q);
}

TEST(XmlImage, ResizesSharesAndAverages) {
    // Pixels are stored row by row and addressed as at(column, row), so Q is at (1, 0) and R at
    // (0, 1).
    auto picture = image(2, 2, {P, Q, R, S});
    EXPECT_TRUE(picture->resize(2, 2, true));
    EXPECT_EQ(picture->at(1, 0), Q); // same size keeps the pixels
    EXPECT_TRUE(picture->resize(1, 3, true));
    EXPECT_EQ(picture->at(0, 2), R); // any other size clears them
    EXPECT_EQ(picture->at(0, 0), R);
    // 65536 * 65536 is 2^32, which a 32-bit pixel count cannot hold. The call reports false and
    // the picture keeps the size 1 by 3 from the step before.
    EXPECT_FALSE(picture->resize(0x10000, 0x10000, true));
    EXPECT_EQ(picture->width(), 1u);

    picture->setAlpha(9);
    EXPECT_EQ(picture->at(0, 1).a, 9);
    picture->setAttribute(3);
    // The copy has its own pixel buffer and arrives with one reference already counted for the
    // caller. That is why it is released directly below; wrapping it in Ref would add a second
    // reference that nobody gives back.
    Qrv::qrv_image_RGBAn8* copy = Qrv::qrv_image_RGBAn8::copyImage(*picture.p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->referenceCount(), 1u);
    EXPECT_EQ(copy->attribute(), 3);
    EXPECT_EQ(copy->at(0, 1).a, 9);
    EXPECT_NE(copy->pixels(), picture->pixels());
    copy->release();

    qrv_RGBAn8 out;
    picture->average({10, 0, 0, 0}, 1, {20, 0, 0, 0}, 1, {30, 0, 0, 0}, 1, {41, 0, 0, 0}, 1, out);
    EXPECT_EQ(out.r, 25); // 101 / 4, truncated

    // An image over a buffer it does not own leaves the buffer to its owner.
    std::vector<qrv_RGBAn8> borrowed(4, S);
    // The false argument says that the image does not own the buffer. If the release freed it, the
    // vector would free the same memory again, so the vector must also outlive the image.
    auto* view = new Qrv::qrv_image_RGBAn8(2, 2, borrowed.data(), false, 0);
    view->addRef();
    view->release();
    EXPECT_EQ(borrowed[3], S);

    // The plain template has no conversion from RGBA pixels and throws, even when its own pixel
    // type is the same.
    Qrv::qrv_timage<qrv_RGBAn8> plain(0);
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { plain.convert_from(P, out); }),
              "qrv_timage< _T >::convert_from ( const qrv_RGBAn8 &, _T & ) not defined");
}

TEST(ShaderKinds, NameKindsByIdInTableOrder) {
    EXPECT_STREQ(QrSln::lookupShaderKindName(9), "Glazing");
    EXPECT_STREQ(QrSln::lookupShaderKindName(4), "TransparentFresnel");
    EXPECT_STREQ(QrSln::lookupShaderKindName(20), "Grass");
    // Ids beyond the table at either end give the text "Invalid" and not a null pointer, so
    // callers can use the result as a string at once. Upgrading a shader with an unknown model
    // depends on this.
    EXPECT_STREQ(QrSln::lookupShaderKindName(21), "Invalid");
    EXPECT_STREQ(QrSln::lookupShaderKindName(-1), "Invalid");
}

TEST(ShaderFixes, WalksStopWhereTheVisitorSays) {
    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    // The numbers are node kinds, used here as labels: 0 has the children 1 and 3, 1 has the child
    // 2, and 3 has the child 4.
    ISlnTCENode* root = addNode(material, nullptr, 0, 0);
    ISlnTCENode* a = addNode(material, root, 1, 0);
    addNode(material, a, 2, 0);
    ISlnTCENode* b = addNode(material, root, 3, 0);
    addNode(material, b, 4, 0);
    root->addChild(a);
    root->setChild(2, nullptr); // a cleared slot is passed over

    struct Recorder : Quorin::Vexil::XCTCENodesTraversor {
        std::vector<int> kinds;
        // Returning true ends the whole walk, not just the current branch.
        bool Visit(ISlnTCENode* node) override {
            kinds.push_back(node->getKind());
            return node->getKind() == 3;
        }
    } recorder;
    // A node is visited before its children, and a branch is finished before the next one starts.
    // The stop at 3 keeps 4 out of the list, and the result true tells the caller that the walk
    // was cut short.
    EXPECT_TRUE(recorder.Traverse(root));
    EXPECT_EQ(recorder.kinds, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { recorder.Traverse(nullptr); }),
              "XCTCENodesTraversor::Traverse - TCE node is NULL");
}

TEST(ShaderFixes, ConvertValuesByShaderKind) {
    // A step function whose limits belong to the lower step: 200 still gives 900, anything above
    // it up to 990 gives 990, and larger values give 1000.
    EXPECT_EQ(QrSln::XCFixSLNDatas::Remap(200), 900);
    EXPECT_EQ(QrSln::XCFixSLNDatas::Remap(200.5), 990);
    EXPECT_EQ(QrSln::XCFixSLNDatas::Remap(990), 990);
    EXPECT_EQ(QrSln::XCFixSLNDatas::Remap(990.5), 1000);

    // One row per rule. The colour, the first double (150) and the first integer (7) go in the
    // same each time, so the rows vary just the kind, the effect and the second values.
    struct Case {
        const char* kind;
        int effect;
        double secondDouble;
        int secondInt;
        CSlnColor expectedColor;
        double expectedSecondDouble;
        int expectedFirstInt;
        int expectedSecondInt;
    };
    // By default a colour loses its first component and the others are divided by 4 with
    // truncation: (200, 40, 80, 255) becomes (0, 10, 20, 63). Both integers become 1000, except
    // for GranulatedGlass, which keeps the first and replaces the second when it is below 700.
    // NeonGlass replaces a second double of 9999 by 1200 but leaves 10000 alone.
    const Case cases[] = {
        {"Texture", 0, 5.0, 3, {0, 10, 20, 63}, 5.0, 1000, 1000},
        {"Basic", 6, 5.0, 3, {200, 40, 80, 255}, 5.0, 1000, 1000}, // full-range colours
        {"NeonGlass", 0, 10000.0, 3, {0, 10, 20, 63}, 10000.0, 1000, 1000},
        {"NeonGlass", 0, 9999.0, 3, {0, 10, 20, 63}, 1200.0, 1000, 1000},
        {"GranulatedGlass", 0, 5.0, 699, {0, 10, 20, 63}, 5.0, 7, 800},
        {"GranulatedGlass", 0, 5.0, 700, {0, 10, 20, 63}, 5.0, 7, 700},
    };
    for (const Case& c : cases) {
        auto manager = newManager();
        ISlnMaterial* material = manager->getMaterials()->createItem(-1);
        // Without an identifier the fixer would assign one and mention it, and the check for an
        // empty report would fail.
        material->getInfo()->setId(id(1));
        material->getTCE()->setKindName(c.kind);
        ISlnTCENode* root = addNode(material, nullptr, 0, eSlnViewParameters);
        root->setEffectKind(static_cast<uint32_t>(c.effect));
        ISlnValueView* parameters = root->getParameterView();
        parameters->setColor(3, {200, 40, 80, 255});
        parameters->setDouble(0, 150.0);
        parameters->setDouble(1, c.secondDouble);
        parameters->setInt(0, 7);
        parameters->setInt(1, c.secondInt);
        const QrSln::XCFakeLocalizer localizer;
        QrSln::XCFixSLNDatas fixer(manager, localizer);
        fixer.ProcessProperty(material);
        EXPECT_EQ(parameters->getColor(3), c.expectedColor) << c.kind;
        // 150 lies in the lowest step of Remap, whatever the shader kind.
        EXPECT_EQ(parameters->getDouble(0), 900.0) << c.kind;
        EXPECT_EQ(parameters->getDouble(1), c.expectedSecondDouble) << c.kind;
        EXPECT_EQ(parameters->getInt(0), c.expectedFirstInt) << c.kind;
        EXPECT_EQ(parameters->getInt(1), c.expectedSecondInt) << c.kind;
        EXPECT_EQ(fixer.Report(), "") << c.kind;
    }
    EXPECT_EQ(quorin::test::messageOf<std::invalid_argument>([] {
                  const QrSln::XCFakeLocalizer localizer;
                  QrSln::XCFixSLNDatas fixer(TSlnComPtr<ISlnMgr>(), localizer);
              }),
              "SlnMgr is NULL");
}

TEST(ShaderFixes, MakeIdentifiersUniqueAndReportThem) {
    auto manager = newManager();
    // The material's identifier is left null on purpose, to draw the first message of the report.
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    material->getInfo()->setName("Glass");
    material->getTCE()->setKindName("Expert");
    ISlnTCENode* root = addNode(material, nullptr, 0, eSlnViewUserMap);
    root->getUserMap()->setId(id(0xAA));
    root->getUserMap()->setMediaURL(3, "file:///maps/a.png");
    // This node repeats the identifier of the root's user map and has no address, so it causes two
    // messages: one for the missing address and one for the duplicate.
    ISlnTCENode* second = addNode(material, root, 0, eSlnViewUserMap | eSlnViewExtra1 | eSlnViewExtra2);
    second->getUserMap()->setId(id(0xAA));
    second->getUserMap()->setDouble(0, 995.0);
    second->getFirstExtraView()->setColor(0, {1, 8, 8, 8});
    second->getSecondExtraView()->setColor(1, {1, 4, 4, 4});

    const QrSln::XCFakeLocalizer localizer;
    QrSln::XCFixSLNDatas fixer(manager, localizer);
    fixer.ProcessProperty(material);
    const std::string report = fixer.Report();
    // The expected pieces end at "New id(" so that the test does not depend on which identifier
    // the fixer picks.
    EXPECT_NE(report.find("NULL id for property \"Glass\"\n\tNew id("), std::string::npos) << report;
    EXPECT_NE(report.find("User map without URL ???\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Duplicate id(AA000000000000000000000000000000) for user map: previous=\"file:///maps/a.png\", "
                          "current=\"no url\"\n\tNew id("),
              std::string::npos)
        << report;
    EXPECT_FALSE(material->getInfo()->getId().isNull());
    // Whichever user map is met first keeps its identifier; the later one with the same value is
    // given a new one.
    EXPECT_EQ(root->getUserMap()->getId(), id(0xAA));
    EXPECT_FALSE(second->getUserMap()->getId() == id(0xAA));
    EXPECT_TRUE(root->getUserMap()->getFlag()); // the first user map of the property
    EXPECT_FALSE(second->getUserMap()->getFlag());
    // User maps go through the same steps as parameter views: 995 is above 990 and becomes 1000.
    EXPECT_EQ(second->getUserMap()->getDouble(0), 1000.0);
    // Both extra views are converted as well, 8 / 4 = 2 and 4 / 4 = 1, with the first component
    // cleared. The gamma correction further down leaves extra views alone.
    EXPECT_EQ(second->getFirstExtraView()->getColor(0), (CSlnColor{0, 2, 2, 2}));
    EXPECT_EQ(second->getSecondExtraView()->getColor(1), (CSlnColor{0, 1, 1, 1}));

    material->getTCE()->setRootNode(nullptr);
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { fixer.ProcessProperty(material); }),
              "XCFixSLNDatas::ProcessProperty - Root node is NULL");
}

TEST(ShaderFixes, GammaCorrectsTheFirstViewOnly) {
    // The ends of the range stay fixed and the middle is brightened. The values agree with 255 *
    // (v / 255)^(1 / 2.2) cut to a whole number: 128 gives about 186.4, hence 186.
    EXPECT_EQ(Quorin::Vexil::XCGammaCorrection::Correct(0), 0);
    EXPECT_EQ(Quorin::Vexil::XCGammaCorrection::Correct(255), 255);
    EXPECT_EQ(Quorin::Vexil::XCGammaCorrection::Correct(128), 186);

    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    ISlnTCENode* root = addNode(material, nullptr, 0, eSlnViewParameters | eSlnViewExtra1);
    for (int i = 0; i < 6; ++i)
        root->getParameterView()->setColor(i, {7, 128, 0, 255});
    root->getFirstExtraView()->setColor(0, {7, 128, 128, 128});
    Quorin::Vexil::XCGammaCorrection gamma;
    // False means that the walk reached its end: the correction handles every node and never asks
    // to stop.
    EXPECT_FALSE(gamma.Traverse(root));
    // The last of the six colours stands for the whole range of slots. Its first component, 7, is
    // cleared and not corrected, while the extra view below keeps its 7.
    EXPECT_EQ(root->getParameterView()->getColor(5), (CSlnColor{0, 186, 0, 255}));
    EXPECT_EQ(root->getFirstExtraView()->getColor(0), (CSlnColor{7, 128, 128, 128}));
}

TEST(ShaderFixes, GlazingRepairsInsertAndCollapseNodes) {
    auto manager = newManager();
    ISlnMaterial* glazing = manager->getMaterials()->createItem(-1);
    ISlnTCENode* root = addNode(glazing, nullptr, 0, 0);
    ISlnTCENode* anchor = addNode(glazing, root, 1, 0);
    // This flag marks the node as one that needs another node put between it and its child.
    anchor->setBool(SlnParam::kFirstTest, true);
    ISlnTCENode* first = addNode(glazing, anchor, 2, 0);
    QrSln::FixGlazingShaderProperties(glazing->getTCE());
    ISlnTCENode* inserted = anchor->getChild(0);
    ASSERT_NE(inserted, nullptr);
    // The chain was anchor, first and is now anchor, inserted, first. The old child is moved as it
    // is, so the pointer comparison below holds.
    EXPECT_EQ(inserted->getKind(), 7);
    CSlnUUID classId;
    ASSERT_TRUE(CSlnUUID::fromText("162E1C1A157411D9A45F000D933587A4", classId));
    EXPECT_EQ(inserted->getClassId(), classId);
    ASSERT_EQ(inserted->getChildCount(), 1);
    EXPECT_EQ(inserted->getChild(0), first);
    // The function is overloaded for a tree and for a node, so a bare nullptr would be ambiguous;
    // the cast picks the overload for trees.
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>(
                  [] { QrSln::FixGlazingShaderProperties(static_cast<ISlnTCE*>(nullptr)); }),
              "FixGlazingShaderProperties - TCE is NULL");

    // TransparentFresnel: root (plain, marked with a child, plain); marked children give way to
    // their first child, from the first marked one (counting from the last) onward.
    ISlnMaterial* fresnel = manager->getMaterials()->createItem(-1);
    ISlnTCENode* top = addNode(fresnel, nullptr, 0, 0);
    ISlnTCENode* keptFirst = addNode(fresnel, top, 1, 0);
    ISlnTCENode* marked = addNode(fresnel, top, 2, 0);
    marked->setBool(SlnParam::kSecondTest, true);
    ISlnTCENode* grandchild = addNode(fresnel, marked, 3, 0);
    ISlnTCENode* last = addNode(fresnel, top, 4, 0);
    (void)keptFirst;
    // Children are examined from the last to the first. The last one comes before any mark and
    // stays. The marked one is replaced by its child, and from then on the replacement applies to
    // unmarked children too.
    QrSln::FixGlazingShaderProperties(top);
    // Slots are replaced in place and not removed, so the count stays at 3 even though slot 0 ends
    // up empty. Code that goes through the children afterwards must expect a null entry.
    ASSERT_EQ(top->getChildCount(), 3);
    EXPECT_EQ(top->getChild(2), last);
    EXPECT_EQ(top->getChild(1), grandchild);
    EXPECT_EQ(grandchild->getParent(), top);
    EXPECT_EQ(top->getChild(0), nullptr); // examined after the marked one, without children
}

namespace {

std::string writeShader(XCXMLShader& shader) {
    QuorinXML::CStringXMLWriteStream out;
    shader.Write(out);
    return out.text();
}

// A shader read from text, with one reference held.
struct ReadShader {
    explicit ReadShader(const std::string& text) : shader(new XCXMLShader()) {
        // The reference is taken before the read, so that there is exactly one to give back
        // whether the read succeeds or throws.
        shader->AddRef();
        QuorinXML::CMemoryXMLReadStream in(text);
        try {
            shader->Read(in);
        } catch (...) {
            // When a constructor throws, the destructor does not run, so the reference has to be
            // released here. The tests on refused documents take this path.
            shader->Release();
            throw;
        }
    }
    ~ReadShader() { shader->Release(); }
    ReadShader(const ReadShader&) = delete;
    ReadShader& operator=(const ReadShader&) = delete;
    XCXMLShader* shader;
};

// A shader with one reference held and no document tree yet; Init has to be called before it can
// be written.
struct NewShader {
    NewShader() : shader(new XCXMLShader()) { shader->AddRef(); }
    ~NewShader() { shader->Release(); }
    NewShader(const NewShader&) = delete;
    NewShader& operator=(const NewShader&) = delete;
    XCXMLShader* shader;
};

// A shader document of a version, with a property whose parameter view has the colour
// (200, 40, 80, 255) and double 150 at the root.
std::string shaderText(int model, int version) {
    // The manager lives only inside this function. That is enough, because SaveProperty puts the
    // property into the shader's own tree and the result is plain text. A negative version leaves
    // the version out of the document.
    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    material->getInfo()->setId(id(0x42));
    material->getInfo()->setName("Old glass");
    ISlnTCENode* root = addNode(material, nullptr, 0, eSlnViewParameters);
    root->getParameterView()->setColor(3, {200, 40, 80, 255});
    root->getParameterView()->setDouble(0, 150.0);
    NewShader made;
    made.shader->Init("Solvane", "1.2");
    made.shader->SetModel(model);
    if (version >= 0)
        made.shader->SetVersion(version);
    made.shader->SaveProperty(material);
    return writeShader(*made.shader);
}

// Passes the text through a read, an upgrade and a load into an unrelated manager, so the colour
// returned shows what the upgrade stored in the shader. It is returned by value, since the
// material goes away with its manager.
CSlnColor upgradedColour(const std::string& text) {
    ReadShader read(text);
    read.shader->Upgrade();
    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    read.shader->LoadProperty(material);
    return material->getTCE()->getRootNode()->getParameterView()->getColor(3);
}

} // namespace

TEST(ShaderXml, RoundTripsPreviewControlsAndProperty) {
    NewShader made;
    // The quotation marks and the ?> could end a quoted value or a processing instruction early,
    // so the text can be read back only if the writer deals with them.
    made.shader->Init("Solvane \"Nox\"", "1.2?>");
    made.shader->SetModel(9);
    made.shader->SetVersion(8);
    auto picture = image(3, 2, {P, P, Q, R, S, S});
    made.shader->SetPreviewImage(Qrv::qrv_autoptr<Qrv::qrv_image_RGBAn8>(picture.p));
    picture->at(0, 0) = R; // the shader keeps a copy
    made.shader->AddControl(id(0xC0, 0x01), "Colour", "color");
    // Null texts leave the attributes out altogether instead of writing them empty, which the
    // lookup of "Title" on control 1 confirms after reading.
    made.shader->AddControl(id(0xC0, 0x02), nullptr, nullptr);
    // The identifier alone decides: another title does not make it a different control.
    EXPECT_EQ(quorin::test::messageOf<Quorin::XCException>(
                  [&] { made.shader->AddControl(id(0xC0, 0x01), "Again", nullptr); }),
              "XCXMLShader::AddControl - Control for this UUID already present");
    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    material->getInfo()->setName("Pane");
    material->getTCE()->setKindName("Glazing");
    addNode(material, nullptr, 3, eSlnViewParameters)->getParameterView()->setDouble(2, 1.33);
    made.shader->SaveProperty(material);
    made.shader->SaveProperty(material); // saved again: still one property
    const std::string text = writeShader(*made.shader);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?Shader library=\"1.00\" file=\"1.0\"?>\n", 0), 0u)
        << text;

    ReadShader read(text);
    EXPECT_EQ(read.shader->GetModel(), 9);
    EXPECT_EQ(read.shader->GetVersion(), 8);
    EXPECT_EQ(read.shader->GetControlCount(), 2);
    const QuorinXML::XIXMLElement* colour = read.shader->GetControl(id(0xC0, 0x01));
    ASSERT_NE(colour, nullptr);
    EXPECT_STREQ(colour->FindAttribute("Title")->GetValue(), "Colour");
    EXPECT_STREQ(colour->FindAttribute("Kind")->GetValue(), "color");
    EXPECT_EQ(read.shader->GetControl(1)->FindAttribute("Title"), nullptr);
    const auto preview = read.shader->GetPreviewImage();
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->width(), 3u);
    ASSERT_EQ(preview->height(), 2u);
    EXPECT_EQ(preview->at(0, 0), P);
    EXPECT_EQ(preview->at(2, 1), S);
    EXPECT_EQ(preview->at(2, 0), Q);
    ASSERT_EQ(read.shader->GetPropertyElement()->GetParent(), read.shader->GetShaderElement());
    // Counts the elements directly under the shader element, so a second SaveProperty that added
    // its element next to the first would show up as 2.
    int properties = 0;
    for (int i = 0; i < read.shader->GetShaderElement()->GetChildCount(); ++i)
        properties += read.shader->GetShaderElement()->GetChild(i)->GetKey() == "Property" ? 1 : 0;
    EXPECT_EQ(properties, 1);
    ISlnMaterial* loaded = manager->getMaterials()->createItem(-1);
    read.shader->LoadProperty(loaded);
    EXPECT_STREQ(loaded->getInfo()->getName(), "Pane");
    EXPECT_EQ(loaded->getTCE()->getRootNode()->getParameterView()->getDouble(2), 1.33);
    EXPECT_FALSE(read.shader->Upgrade()); // version 8: nothing to bring up to date
    // Writing the tree just read must give the same text, character for character, which also
    // shows that the Upgrade call above changed nothing.
    EXPECT_EQ(writeShader(*read.shader), text);
}

TEST(ShaderXml, UpgradesOldFilesByVersion) {
    // Up to 5 (and without a version): fix-ups, then gamma: (200, 40, 80, 255) -> (0, 10, 20, 63)
    // -> (0, 58, 80, 135).
    const CSlnColor fixedThenCorrected{0, 58, 80, 135};
    EXPECT_EQ(upgradedColour(shaderText(1, -1)), fixedThenCorrected);
    EXPECT_EQ(upgradedColour(shaderText(1, 5)), fixedThenCorrected);
    // Versions 6 and 7 skip the fix-ups, so 40 and 80 are corrected without being divided by 4
    // first, and 255 stays at 255.
    const CSlnColor corrected{0, Quorin::Vexil::XCGammaCorrection::Correct(40),
                              Quorin::Vexil::XCGammaCorrection::Correct(80), 255};
    EXPECT_EQ(upgradedColour(shaderText(1, 6)), corrected);
    EXPECT_EQ(upgradedColour(shaderText(1, 7)), corrected);
    // From version 8 on the colour passes through untouched, including its first component, 200,
    // which both older paths clear.
    EXPECT_EQ(upgradedColour(shaderText(1, 8)), (CSlnColor{200, 40, 80, 255}));

    ReadShader unversioned(shaderText(1, -1));
    // A document without a version is treated as version 5, the newest one that still gets the
    // fix-ups.
    EXPECT_EQ(unversioned.shader->GetVersion(), 5);
    unversioned.shader->Upgrade();
    EXPECT_EQ(unversioned.shader->GetVersion(), 5); // the version stays as the file had it
    EXPECT_EQ(unversioned.shader->GetUIDescriptionElement()->FindElement("Solvane.Version"), nullptr);

    // A model not in the table gives the property the kind "Invalid".
    ReadShader unknown(shaderText(77, 3));
    // An unknown model is no reason to refuse the upgrade; it goes through and the property still
    // loads.
    unknown.shader->Upgrade();
    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    unknown.shader->LoadProperty(material);
    EXPECT_STREQ(material->getTCE()->getKindName(), "Invalid");
    EXPECT_EQ(material->getInfo()->getId(), id(0x42));
}

TEST(ShaderXml, RefusesIncompleteDocumentsByName) {
    // Each text below lacks one required part. The exception leaves the ReadShader constructor, so
    // no object exists afterwards and its catch block does the releasing.
    const auto refusal = [](const std::string& text) {
        return quorin::test::messageOf<Quorin::XCException>([&] { ReadShader read(text); });
    };
    EXPECT_EQ(refusal("<Other/>"), "XCXMLShader::InitWithTree - Invalid Shader definition");
    EXPECT_EQ(refusal("<Sln.Shader><Property/></Sln.Shader>"), "XCXMLShader::InitWithTree - No UI definition");
    EXPECT_EQ(refusal("<Sln.Shader><UI.Description><Model>1</Model></UI.Description></Sln.Shader>"),
              "XCXMLShader::InitWithTree - No Property definition");
    EXPECT_EQ(refusal("<Sln.Shader><UI.Description/><Property/></Sln.Shader>"),
              "XCXMLShader::InitWithTree - No model specified");

    NewShader empty;
    EXPECT_EQ(quorin::test::messageOf<Quorin::XCException>([&] { writeShader(*empty.shader); }),
              "XCXMLShader::Write - Write with uninitialized data");
    empty.shader->Init("a", "b");
    EXPECT_EQ(quorin::test::messageOf<Quorin::XCException>([&] { empty.shader->Init("a", "b"); }),
              "XCXMLShader::Init - Already have tree");
    // Letter case counts in control identifiers.
    empty.shader->AddControl(id(0xAB), nullptr, nullptr);
    // Identifiers are written with upper-case digits, and a lookup compares against that form.
    EXPECT_EQ(empty.shader->GetControl(id(0xAB))->FindAttribute("UUID")->GetValue(),
              std::string("AB000000000000000000000000000000"));
    // Added by hand, past AddControl, to get a lower-case identifier into the tree. The lookup of
    // the same value then finds nothing.
    QuorinXML::XIXMLElement* lower = empty.shader->GetUIDescriptionElement()->FindElement("Controls")->AddElement("Control");
    lower->AddAttribute("UUID", "cd000000000000000000000000000000");
    EXPECT_EQ(empty.shader->GetControl(id(0xCD)), nullptr);
    // The new element has no identifier at all. Looking for 0xEE, which no control has, makes the
    // search go past the earlier ones until it reaches this element and throws.
    empty.shader->GetUIDescriptionElement()->FindElement("Controls")->AddElement("Control");
    EXPECT_EQ(quorin::test::messageOf<Quorin::XCException>([&] { (void)empty.shader->GetControl(id(0xEE)); }),
              "XCXMLShader::GetControl - control without UUID");
}

TEST(ShaderXml, DamagedPreviewsWarnAndTheReadGoesOn) {
    // The model and the property come after the preview, so they can be found only if the read
    // goes on past the damaged data.
    const std::string head = "<Sln.Shader><Preview.Image><![CDATA[";
    const std::string tail = "]]></Preview.Image><UI.Description><Model>2</Model></UI.Description><Property/>"
                             "</Sln.Shader>";
    {
        // A stated size of 65536 × 65536 over one pixel of data.
        const Warnings warnings;
        ReadShader read(head + "00000001000100000001000000000001" "04010203" + tail);
        EXPECT_EQ(warnings.texts, (std::vector<std::string>{"XCXMLShader::ReadCData - Error reading preview image"}));
        EXPECT_EQ(read.shader->GetModel(), 2);
        // The picture object exists after the failed read but has no pixels. A caller must
        // therefore check its size and not just whether there is a preview.
        ASSERT_TRUE(read.shader->GetPreviewImage());
        EXPECT_EQ(read.shader->GetPreviewImage()->width(), 0u);
    }
    {
        const Warnings warnings;
        // The data is in the UI description instead of a preview element. It draws one warning and
        // creates no picture, and the model after it is still read.
        ReadShader read("<Sln.Shader><UI.Description><![CDATA[00000001]]><Model>3</Model></UI.Description>"
                        "<Property/></Sln.Shader>");
        EXPECT_EQ(warnings.texts.size(), 1u);
        EXPECT_EQ(read.shader->GetModel(), 3);
        EXPECT_FALSE(read.shader->GetPreviewImage());
    }
}
