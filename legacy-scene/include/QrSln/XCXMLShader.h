#pragma once

// Shader files (".slns"): an XML document with the preview picture, the user-interface
// description (the shader kind id "Model", the product version "Solvane.Version" and the
// controls) and the "Property" element in which the older scene library keeps the material.
#include "CSln9/ISlnShader.h"
#include "CSln9/SlnTypes.h"
#include "QrSln/QrvImage.h"
#include "QrSln/SlnExport.h"
#include "QrSln/XCXMLImage.h"
#include "QuorinTools/XRefCount.h"
#include "QuorinXML/XMLTreeReader.h"

#include <cstdint>

namespace Quorin::Vexil {

class SLN_EXPORT XIXMLShader : public Quorin::XIRefCount {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;

    // Makes an empty shader document for the application that writes it.
    virtual void Init(const char* applicationName, const char* applicationVersion) = 0;
    // Takes the tree (owned from now on) and reads model and version from it.
    virtual void InitWithTree(QuorinXML::XCXMLTree* tree) = 0;
    virtual void Read(QuorinXML::XIXMLReadStream& stream) = 0;
    virtual void Write(QuorinXML::XIXMLWriteStream& stream) = 0;
    [[nodiscard]] virtual Qrv::qrv_autoptr<Quorin::XCXMLImage> GetPreviewImage() = 0;
    virtual void SetPreviewImage(Qrv::qrv_autoptr<Qrv::qrv_image_RGBAn8> image) = 0;
    [[nodiscard]] virtual QuorinXML::XIXMLElement* GetShaderElement() = 0;
    [[nodiscard]] virtual QuorinXML::XIXMLElement* GetUIDescriptionElement() = 0;
    [[nodiscard]] virtual QuorinXML::XIXMLElement* GetPropertyElement() = 0;
    virtual void SaveProperty(ISlnMaterial* property) = 0;
    virtual void LoadProperty(ISlnMaterial* property) = 0;
    [[nodiscard]] virtual int32_t GetModel() const = 0;
    virtual void SetModel(int32_t model) = 0;
    [[nodiscard]] virtual int32_t GetVersion() const = 0;
    virtual void SetVersion(int32_t version) = 0;
    virtual QuorinXML::XIXMLElement* AddControl(const CSlnUUID& id, const char* title, const char* kind) = 0;
    [[nodiscard]] virtual QuorinXML::XIXMLElement* GetControl(int index) = 0;
    [[nodiscard]] virtual QuorinXML::XIXMLElement* GetControl(const CSlnUUID& id) = 0;
    [[nodiscard]] virtual int GetControlCount() = 0;
    // Brings the property of an old file up to date (fix-ups up to version 5, gamma correction
    // up to version 7).
    virtual bool Upgrade() = 0;

protected:
    ~XIXMLShader() override = default;
};

// Created with no reference: the creator takes the first with AddRef; the last Release deletes.
class SLN_EXPORT XCXMLShader final : public Quorin::XTCRefCount<XIXMLShader>,
                                     private QuorinXML::IXMLCDataReader {
public:
    static constexpr int32_t kInitialVersion = 5;

    XCXMLShader() = default;

    void Init(const char* applicationName, const char* applicationVersion) override;
    void InitWithTree(QuorinXML::XCXMLTree* tree) override;
    void Read(QuorinXML::XIXMLReadStream& stream) override;
    void Write(QuorinXML::XIXMLWriteStream& stream) override;
    [[nodiscard]] Qrv::qrv_autoptr<Quorin::XCXMLImage> GetPreviewImage() override;
    void SetPreviewImage(Qrv::qrv_autoptr<Qrv::qrv_image_RGBAn8> image) override;
    [[nodiscard]] QuorinXML::XIXMLElement* GetShaderElement() override;
    [[nodiscard]] QuorinXML::XIXMLElement* GetUIDescriptionElement() override;
    [[nodiscard]] QuorinXML::XIXMLElement* GetPropertyElement() override;
    void SaveProperty(ISlnMaterial* property) override;
    void LoadProperty(ISlnMaterial* property) override;
    [[nodiscard]] int32_t GetModel() const override { return m_model; }
    void SetModel(int32_t model) override;
    [[nodiscard]] int32_t GetVersion() const override { return m_version; }
    void SetVersion(int32_t version) override;
    QuorinXML::XIXMLElement* AddControl(const CSlnUUID& id, const char* title, const char* kind) override;
    [[nodiscard]] QuorinXML::XIXMLElement* GetControl(int index) override;
    [[nodiscard]] QuorinXML::XIXMLElement* GetControl(const CSlnUUID& id) override;
    [[nodiscard]] int GetControlCount() override;
    bool Upgrade() override;

private:
    ~XCXMLShader() override;
    bool ReadCData(QuorinXML::XIXMLElement* element, QuorinXML::XIXMLReadStream& stream) override;
    QuorinXML::XIXMLElement* controls(const char* operation);
    void setValue(const char* name, int32_t value);
    // Loads a new property of a scratch manager from the shader element, with its kind name.
    void upgradeStep(bool fixValues);

    int32_t m_model = 0;
    int32_t m_version = kInitialVersion;
    QuorinXML::XCXMLTree* m_tree = nullptr;
    Quorin::XCXMLImage* m_preview = nullptr;
};

} // namespace Quorin::Vexil
