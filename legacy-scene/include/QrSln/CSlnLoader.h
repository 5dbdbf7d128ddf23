#pragma once

// Loads a scene (".sln"), archive (".slna"), object (".slno", or a picture whose extension
// begins with ".jpg") or shader (".slns") file of the older product generation through the older
// scene library, with the files it references, and builds scenes of it.
#include "CSln9/ISlnMgr.h"
#include "QrSln/ISlnLoaderScene.h"
#include "QrSln/SlnExport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class XIMediasMgr;
class XIAnimationMgr;

namespace QrSln {

class SLN_EXPORT CSlnLoader {
public:
    enum eFileType { eArchive = 0, eObject = 1, eShader = 2, eScene = 3, eUnknown = 4 };
    // The largest number of files open in one chain of references (the file, the file it
    // references, the file that one references, ...).
    static constexpr int kMaxReferenceDepth = 32;
    // The most files, and bytes of files, that one import opens: the file given to
    // initFromFile and every file it references, however deep. Each file is opened once per
    // import, by its canonical path, however many references name it.
    static constexpr std::size_t kMaxImportFiles = 4096;
    static constexpr std::uint64_t kMaxImportBytes = std::uint64_t{512} << 20;

    // The managers are lent: they belong to the caller, who deletes them (before or after the
    // loader; the loader's destructor never calls them).
    CSlnLoader(XIMediasMgr* mediasManager, XIAnimationMgr* animationManager);
    ~CSlnLoader();
    CSlnLoader(const CSlnLoader&) = delete;
    CSlnLoader& operator=(const CSlnLoader&) = delete;

    // Called with the URL of every file the scene references, before it is opened; returns the
    // URL to load in its place.
    void setRelocalizeFileCallback(std::function<std::string(std::string)> callback);
    // Replaces the two bounds of the import that initFromFile starts (kMaxImportFiles and
    // kMaxImportBytes by default). A file past either bound is not opened: the warning callback
    // hears the bound once, and the file fails like a missing one.
    void setImportLimits(std::size_t maxFiles, std::uint64_t maxBytes);
    // Receives the warnings of the load (referenced files that did not load, and why).
    void setWarningLogCallback(std::function<void(std::string)> callback);

    // Loads the file of a "file://" URL. False for a file that is not of a known kind, that the
    // media manager cannot find, or that the older scene library refuses (the warning callback
    // hears the path and the reason). Throws std::runtime_error for a file that cannot be opened
    // and for a damaged shader file, naming the file.
    bool initFromFile(const char* url);

    // Not an added reference; lives as long as the loader.
    [[nodiscard]] ISlnMgr* getSlnMgr();
    // A new scene, deleted by the caller before the loader. Also stores the matrices and
    // effective materials of the loader's instances.
    [[nodiscard]] ISlnLoaderScene* createScene();
    [[nodiscard]] const char* getPath();
    [[nodiscard]] const char* getRealPath();
    [[nodiscard]] eFileType getFileType();
    // The media manager's answers, unchanged (texts owned by the media manager).
    [[nodiscard]] const char* LoadMedia(const char* url);
    [[nodiscard]] const char* RealURL(const char* url);
    // The first instance of this file (not of referenced files) whose object instance has the
    // identifier, or null.
    [[nodiscard]] ISlnLoaderInstance* findInstance(const CSlnUUID& id);

    static XIMediasMgr* CreateMediasMgr(std::string base);
    static XIAnimationMgr* CreateAnimationMgr();
    static void DeleteMediasMgr(XIMediasMgr* manager);
    static void DeleteAnimationMgr(XIAnimationMgr* manager);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace QrSln
