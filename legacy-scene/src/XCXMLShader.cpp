// Shader files: reading, writing, controls and the upgrade of old files.
#include "QrSln/XCXMLShader.h"

#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"
#include "QrSln/SlnShaderFixes.h"
#include "QuorinTools/QrThrow.h"
#include "QuorinTools/XCReporter.h"

#include <memory>
#include <string>

namespace Quorin::Vexil {

namespace {

using QuorinXML::XIXMLElement;

// These keys are the file format, so renaming one stops existing files from being found.
// Sln.Shader holds Preview.Image, UI.Description and Property; UI.Description holds
// Solvane.Version, Model and Controls.
constexpr const char* kShader = "Sln.Shader";
constexpr const char* kPreview = "Preview.Image";
constexpr const char* kUIDescription = "UI.Description";
constexpr const char* kModel = "Model";
// Stored as a child element of UI.Description with integer data, not as an XML attribute.
constexpr const char* kVersionAttribute = "Solvane.Version";
constexpr const char* kControls = "Controls";
constexpr const char* kControl = "Control";
constexpr const char* kProperty = "Property";
constexpr const char* kCopyright = "Shader file of Quorin Solvane. Copyright (c) Quorin. All rights reserved.";

// An attribute value inside a header entry: the characters that would end or break it escaped.
std::string quoted(const char* text) {
    // The result includes its own quotes: the text A&B "x" becomes "A&amp;B &quot;x&quot;", and a
    // null text gives an empty pair of quotes.
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '?': out += "&#63;"; break; // "?>" would end the entry
        default: out += *p;
        }
    }
    return out + "\"";
}

TSlnComPtr<ISlnMgr> scratchManager() {
    TSlnComPtr<ISlnMgr> manager;
    ISlnMgr::newSlnMgr(manager.receive(), eSlnVersion50, nullptr);
    return manager;
}

} // namespace

XCXMLShader::~XCXMLShader() {
    // The tree goes first: its preview element may still point to the image through SetCData, and
    // the reference held in m_preview keeps that image alive until the tree is gone.
    delete m_tree;
    if (m_preview)
        m_preview->release();
}

// Builds the skeleton that the other methods search: they look up UI.Description, Controls and
// Property and do not create them. No Model is written here, and InitWithTree refuses a file
// without one, so SetModel has to run before a new file can be read back.
void XCXMLShader::Init(const char* applicationName, const char* applicationVersion) {
    if (m_tree)
        QrThrow::Signal("XCXMLShader::Init - Already have tree");
    m_tree = new QuorinXML::XCXMLTree();
    XIXMLElement* root = m_tree->GetRoot();
    root->AddHeader("xml", "version=\"1.0\" encoding=\"UTF-8\"");
    root->AddHeader("Shader", "library=\"1.00\" file=\"1.0\"");
    root->AddHeader("Application",
                    ("name=" + quoted(applicationName) + " version=" + quoted(applicationVersion)).c_str());
    root->AddText(kCopyright);
    XIXMLElement* shader = root->AddElement(kShader);
    shader->AddElement(kPreview);
    shader->AddElement(kUIDescription)->AddElement(kControls);
    shader->AddElement(kProperty);
}

// Takes ownership of the tree in every case. A second call deletes the tree it was given before
// signalling; after a failed check further down, the tree stays in m_tree and the destructor frees
// it.
void XCXMLShader::InitWithTree(QuorinXML::XCXMLTree* tree) {
    if (m_tree) {
        delete tree;
        QrThrow::Signal("XCXMLShader::InitWithTree - Already have tree");
    }
    m_tree = tree;
    XIXMLElement* shader = GetShaderElement();
    if (!shader)
        QrThrow::Signal("XCXMLShader::InitWithTree - Invalid Shader definition");
    XIXMLElement* ui = shader->FindElement(kUIDescription);
    if (!ui)
        QrThrow::Signal("XCXMLShader::InitWithTree - No UI definition");
    if (!shader->FindElement(kProperty))
        QrThrow::Signal("XCXMLShader::InitWithTree - No Property definition");
    // A file without a version element is accepted and m_version keeps the value it had, whereas a
    // missing model further down is an error.
    if (const XIXMLElement* version = ui->FindElement(kVersionAttribute); version && version->GetData())
        m_version = version->GetData()->GetInt();
    const XIXMLElement* model = ui->FindElement(kModel);
    if (!model || !model->GetData())
        QrThrow::Signal("XCXMLShader::InitWithTree - No model specified");
    m_model = model->GetData()->GetInt();
}

// The reader gets this object so that it can hand CDATA blocks to ReadCData. m_tree is set after
// the whole tree has been read, which is why ReadCData works on the element it is given and does
// not search for it.
void XCXMLShader::Read(QuorinXML::XIXMLReadStream& stream) {
    QuorinXML::CXMLTreeReader reader(this);
    InitWithTree(reader.ReadTree(stream));
}

void XCXMLShader::Write(QuorinXML::XIXMLWriteStream& stream) {
    if (!m_tree)
        QrThrow::Signal("XCXMLShader::Write - Write with uninitialized data");
    if (!m_tree->Write(stream))
        QrThrow::Signal("XCXMLShader::Write - Write stream error");
}

bool XCXMLShader::ReadCData(XIXMLElement* element, QuorinXML::XIXMLReadStream& stream) {
    // Errors end here: a misplaced or unreadable preview costs a warning, and the method still
    // returns true, so the rest of the shader can be read without its picture.
    try {
        if (!element || !(element->GetKey() == kPreview))
            QrThrow::Signal("CData bloc not for preview");
        auto* image = new Quorin::XCXMLImage();
        // This reference belongs to m_preview. The image becomes the member before Read runs, so
        // an exception from Read does not leak it.
        image->addRef();
        if (m_preview)
            m_preview->release();
        m_preview = image;
        image->Read(stream);
        element->SetCData(image);
    } catch (...) {
        XCReporter::Warning("XCXMLShader::ReadCData - Error reading preview image");
    }
    return true;
}

Qrv::qrv_autoptr<Quorin::XCXMLImage> XCXMLShader::GetPreviewImage() {
    return Qrv::qrv_autoptr<Quorin::XCXMLImage>(m_preview);
}

void XCXMLShader::SetPreviewImage(Qrv::qrv_autoptr<Qrv::qrv_image_RGBAn8> image) {
    XIXMLElement* shader = GetShaderElement();
    if (!shader)
        QrThrow::Signal("XCXMLShader::SetPreviewImage - Write with uninitialized data");
    auto* preview = new Quorin::XCXMLImage();
    // The new image is completed before the old one is given up, so running out of memory leaves
    // the current preview in place. A null image gives a preview that was never resized.
    preview->addRef();
    if (image) {
        if (!preview->resize(image->width(), image->height(), true)) {
            // Signal throws, so the reference taken above has to be dropped before it.
            preview->release();
            QrThrow::Signal("XCXMLShader::SetPreviewImage - Out of memory");
        }
        for (uint64_t i = 0; i < image->pixelCount(); ++i)
            preview->pixels()[i] = image->pixels()[i];
        preview->setAttribute(image->attribute());
    }
    if (m_preview)
        m_preview->release();
    m_preview = preview;
    XIXMLElement* element = shader->FindElement(kPreview);
    if (!element)
        element = shader->AddElement(kPreview);
    element->Empty();
    element->SetCData(preview);
    image.reset();
}

// Returns null without a tree or without the shader element. The two getters below pass that null
// on, and their callers test for it.
XIXMLElement* XCXMLShader::GetShaderElement() {
    return m_tree ? m_tree->GetRoot()->FindElement(kShader) : nullptr;
}

XIXMLElement* XCXMLShader::GetUIDescriptionElement() {
    XIXMLElement* shader = GetShaderElement();
    return shader ? shader->FindElement(kUIDescription) : nullptr;
}

XIXMLElement* XCXMLShader::GetPropertyElement() {
    XIXMLElement* shader = GetShaderElement();
    return shader ? shader->FindElement(kProperty) : nullptr;
}

void XCXMLShader::SaveProperty(ISlnMaterial* property) {
    XIXMLElement* element = GetPropertyElement();
    if (!element || !property)
        QrThrow::Signal("XCXMLShader::SaveProperty - Write with uninitialized data");
    // Emptied first so that the old property does not remain beside the new one. The Property
    // element is emptied, but saveToXML is given its parent, the shader element, just as
    // loadFromXML is.
    element->Empty();
    property->getInfo()->saveToXML(GetShaderElement(), 0);
}

void XCXMLShader::LoadProperty(ISlnMaterial* property) {
    XIXMLElement* shader = GetShaderElement();
    if (!shader || !property)
        QrThrow::Signal("XCXMLShader::LoadProperty - Read with uninitialized data");
    property->getInfo()->loadFromXML(shader, 1);
}

// Writes an integer into a named child of UI.Description, creating the element and its data node
// when absent. The name also completes the error text: Model gives "XCXMLShader::SetModel - No UI
// definition".
void XCXMLShader::setValue(const char* name, int32_t value) {
    XIXMLElement* ui = GetUIDescriptionElement();
    if (!ui)
        QrThrow::Signal("XCXMLShader::Set%s - No UI definition", name);
    XIXMLElement* element = ui->FindElement(name);
    if (!element)
        element = ui->AddElement(name);
    QuorinXML::XIXMLData* data = element->GetData();
    if (!data)
        data = element->AddData("");
    data->SetData(value);
}

void XCXMLShader::SetModel(int32_t model) {
    // The tree is written first: if that throws, m_model still agrees with the file. SetVersion
    // keeps the same order.
    setValue(kModel, model);
    m_model = model;
}

void XCXMLShader::SetVersion(int32_t version) {
    setValue(kVersionAttribute, version);
    m_version = version;
}

// Finds the controls list or throws, so callers can use the result without a null test. The
// operation is the method name shown in the message.
XIXMLElement* XCXMLShader::controls(const char* operation) {
    XIXMLElement* ui = GetUIDescriptionElement();
    XIXMLElement* list = ui ? ui->FindElement(kControls) : nullptr;
    if (!list)
        QrThrow::Signal("XCXMLShader::%s - controls list not present", operation);
    return list;
}

// UUIDs are unique within the list, which is what lets GetControl stop at its first match. Title
// and Kind are left out when null, but the UUID is written for each control, since the lookup
// throws on a control without one.
XIXMLElement* XCXMLShader::AddControl(const CSlnUUID& id, const char* title, const char* kind) {
    if (GetControl(id))
        QrThrow::Signal("XCXMLShader::AddControl - Control for this UUID already present");
    XIXMLElement* control = controls("AddControl")->AddElement(kControl);
    control->AddAttribute("UUID", id.toText().c_str());
    if (title)
        control->AddAttribute("Title", title);
    if (kind)
        control->AddAttribute("Kind", kind);
    return control;
}

XIXMLElement* XCXMLShader::GetControl(const CSlnUUID& id) {
    const std::string text = id.toText();
    for (XIXMLElement* control = controls("GetControl")->FindElement(kControl); control;
         control = control->GetNext()) {
        // FindElement gives the first control, but GetNext walks on through the siblings, which
        // may have other keys.
        if (!(control->GetKey() == kControl))
            continue;
        const QuorinXML::XIXMLAttribute* uuid = control->FindAttribute("UUID");
        if (!uuid)
            QrThrow::Signal("XCXMLShader::GetControl - control without UUID");
        if (text == uuid->GetValue())
            return control;
    }
    return nullptr;
}

// Index and count go straight to the children of the list, without the key test made in the lookup
// by id.
XIXMLElement* XCXMLShader::GetControl(int index) {
    return controls("GetControl")->GetChild(index);
}

int XCXMLShader::GetControlCount() {
    return controls("GetControl")->GetChildCount();
}

// Loads the property into a temporary manager, corrects it there and writes it back. The property
// is a plain pointer to an item of that manager, so the manager has to live until SaveProperty has
// returned.
void XCXMLShader::upgradeStep(bool fixValues) {
    TSlnComPtr<ISlnMgr> manager = scratchManager();
    ISlnMaterial* property = manager->getMaterials()->createItem(-1);
    // A property that cannot be read is left as the file has it rather than replaced by an
    // empty one.
    if (!property->getInfo()->loadFromXML(GetShaderElement(), 0))
        return;
    // Set before the corrections run, from the model number that InitWithTree or SetModel stored.
    property->getTCE()->setKindName(QrSln::lookupShaderKindName(m_model));
    if (fixValues) {
        const QrSln::XCFakeLocalizer localizer;
        QrSln::XCFixSLNDatas fixer(manager, localizer);
        fixer.ProcessProperty(property);
    } else {
        ISlnTCENode* root = property->getTCE()->getRootNode();
        if (root) // a property without a node tree has no colours to correct
            XCGammaCorrection().Traverse(root);
    }
    SaveProperty(property);
}

// The steps build on each other and run in order: version 5 gets both, version 7 gets the colour
// correction alone, version 8 gets neither. No step changes m_version, so both tests see the
// number the file had; SetVersion is what records a new one.
bool XCXMLShader::Upgrade() {
    if (!m_tree)
        QrThrow::Signal("XCXMLShader::Upgrade - Upgrade with uninitialized data");
    bool changed = false;
    if (m_version < 6) {
        upgradeStep(true);
        changed = true;
    }
    if (m_version < 8) {
        upgradeStep(false);
        changed = true;
    }
    return changed;
}

} // namespace Quorin::Vexil
