// The legacy loader: a file, the files it references, its definitions, instances and hierarchy,
// and the scenes built of them.
#include "QrSln/CSlnLoader.h"

#include "CSln9/TSlnComPtr.h"
#include "LibKinetor/XIAnimationMgr.h"
#include "LibMedora/XIMediasMgr.h"
#include "QrSln/CKeyFrameTool.h"
#include "QrSln/CSlnFileReadStream.h"
#include "QrSln/CSlnObjectInstanceTool.h"
#include "QrSln/CSlnURLTool.h"
#include "QrSln/CSlnUtfTool.h"
#include "QrSln/SlnShaderFixes.h"
#include "QrSln/XCXMLShader.h"
#include "QuorinTools/XCReporter.h"
#include "QuorinXML/XMLStream.h"
#include "SlnGuid.h"
#include "SlnLoaderObjects.h"
#include "foundation/system/RegularFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>

namespace QrSln {

// What the loaders of one import share: the files loaded (by canonical path), the files that
// failed, and what has been opened so far against the import's bounds.
struct ImportFiles {
    // Held by the loaders that reference them (a strong hold here would make a cycle through
    // each loader's share of this record).
    std::map<std::string, std::weak_ptr<CSlnLoader>> loaded;
    // Canonical paths of referenced files that could not be loaded. A file listed here is not
    // opened again during the import, whichever file refers to it.
    std::set<std::string> failed;
    std::map<std::string, std::string> keys; // URL -> canonical path
    std::size_t maxFiles = CSlnLoader::kMaxImportFiles;
    std::uint64_t maxBytes = CSlnLoader::kMaxImportBytes;
    // Files and bytes admitted so far by all loaders of the import, not by one of them. Only admit
    // changes these counts.
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    // One warning is enough for an import that has reached its bound, however many files are then
    // refused.
    bool boundReported = false;
};

class CSlnLoader::Impl {
public:
    // Each loader starts with its own import record. loadReference replaces it with the parent's
    // before loading, which is what makes the bounds and the known files common to the whole
    // import.
    Impl(XIMediasMgr* medias, XIAnimationMgr* animations)
        : medias(medias), animations(animations), files(std::make_shared<ImportFiles>()) {
        ISlnMgr::newSlnMgr(manager.receive(), eSlnVersion50, nullptr);
    }

    bool load(const std::string& urlText);
    bool fileLoad();
    bool shaderLoad();
    void completeObjectFile();
    ISlnLoaderScene* createScene();

    void warn(const std::string& text) const {
        if (warningCallback)
            warningCallback(text);
    }
    // The reference URL of an object instance after relocation (empty: none). The relocate
    // callback is asked once per reference URL; both passes use its answer.
    std::string referenceURL(ISlnObjectInstance* instance, std::string* original = nullptr);
    void loadReference(const std::string& reference, const std::string& relocated);
    // Whether the import may read one more file of that path and size; counts it when it may.
    bool admit(const std::string& path, std::uint64_t bytes);
    // The canonical path of the file a URL names (the key of a file within the import).
    const std::string& keyOf(const std::string& url);
    void matchComponents(CSlnLoaderDefinition& definition, const std::string& reference, const std::string& relocated);
    // The first definition that matches (called with the definition and the key of its file):
    // this file's, then those of referenced files, depth first; a file referenced along several
    // paths is searched once.
    template <typename Match> CSlnLoaderDefinition* findDefinition(const Match& match);
    template <typename Match>
    CSlnLoaderDefinition* findDefinition(const Match& match, std::set<const Impl*>& searched);
    void makeMaterialIdsUnique(CSlnLoaderDefinition& definition);
    void prepareObject(ISlnObject* object);
    CSlnLoaderInstance* instanceById(const CSlnUUID& id);
    void computeMatrix(CSlnLoaderInstance& instance);
    void computeMaterials(CSlnLoaderInstance& instance);
    CSlnUUID variantKey(CSlnLoaderInstance& instance);

    // Released last: every object of the file belongs to it.
    TSlnComPtr<ISlnMgr> manager;
    std::vector<std::unique_ptr<CSlnLoaderDefinition>> definitions;
    // A file referenced by several files of the import is loaded once and shared.
    std::vector<std::shared_ptr<CSlnLoader>> nested;
    // Failed loaders are kept so that a second instance with the same reference finds them and
    // does not try the file again.
    std::vector<std::shared_ptr<CSlnLoader>> failed;
    std::vector<CSlnLoaderInstance*> instances;
    // The first of the instances with each identifier (what findInstance answers).
    std::map<CSlnUUID, CSlnLoaderInstance*> instanceIndex;
    std::vector<CSlnLoaderInstance*> roots;
    // The owner of the instances. The lists, the index, the roots and the parent and child links
    // hold plain pointers into it, so nothing may be removed while they are in use.
    std::vector<std::unique_ptr<CSlnLoaderInstance>> ownedInstances;
    std::string realPath;
    std::string url;
    std::string path;
    std::string key; // the canonical path of the file
    eFileType fileType = eUnknown;
    // Set when the file was refused for referring back to a file open above it: a refusal that
    // depends on the path of references, so the import does not remember it.
    bool refusedAsCycle = false;
    std::function<std::string(std::string)> relocateCallback;
    std::function<void(std::string)> warningCallback;
    XIMediasMgr* medias;
    XIAnimationMgr* animations;
    // The files open in the chain of references above this loader (canonical paths), so that a
    // file referring back to one of them is refused instead of loaded without end.
    std::vector<std::string> openAbove;
    // The relocate callback's answers, by the reference as written in the file. An empty answer is
    // remembered too and means no reference.
    std::map<std::string, std::string> relocated;
    std::shared_ptr<ImportFiles> files;
    // Stamps of the latest scene build and of the latest walk up a chain of parents.
    std::uint64_t matrixBuild = 0;
    // Comparing stamps spares a pass that would clear a mark on every instance before each build
    // or walk.
    std::uint64_t chainWalk = 0;
};

namespace {

// Building a std::string from a null pointer is undefined, and the library's getters may give one.
std::string text(const char* value) {
    return value ? value : "";
}

// A path for comparisons: canonical when the file system can tell, else as given.
std::string canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// A URL that cannot be converted stands for itself, so comparisons of paths still work on
// something instead of throwing.
std::string pathOfURL(const std::string& url) {
    try {
        return text(CSlnURLTool::URL2Path(url.c_str(), nullptr).c_str());
    } catch (const std::exception&) {
        return url;
    }
}

bool startsWith(const std::string& value, const char* prefix) {
    return value.compare(0, std::strlen(prefix), prefix) == 0;
}

// The file's stem: after the last separator, up to the last ".".
std::string stemOf(const std::string& path) {
    // Both kinds of separator are accepted, and only the last extension goes: "/a/house.v2.slno"
    // gives "house.v2".
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Opens a file of the import for reading, with its size. Only a regular file is opened: a FIFO
// would hold the import until a writer came, a device would be read without end, a folder holds
// nothing. Whatever cannot be opened throws the loader's error naming the file and the reason.
quorin::foundation::FileHandle openImportFile(const std::string& path, std::uint64_t& size) {
    try {
        // The path must be valid UTF-8; the file system then takes its bytes as they are.
        static_cast<void>(CSlnUtfTool::toUtf16(path));
    } catch (const std::exception& error) {
        throw std::runtime_error("CSlnLoader::initFromFile : " + path + ": " + error.what());
    }
    quorin::foundation::OpenedFile opened = quorin::foundation::openRegularFile(path);
    switch (opened.fault) {
    case quorin::foundation::FileFault::None:
        break;
    case quorin::foundation::FileFault::NotRegular:
        throw std::runtime_error("CSlnLoader::initFromFile : " + path +
                                 ": not a regular file (a folder, a FIFO or a device)");
    default:
        throw std::runtime_error("CSlnLoader::initFromFile : " + path + ": Unable to open file");
    }
    struct stat status {};
    // The size is asked of the open handle, not of the path, so it belongs to the very file that
    // will be read. If it cannot be told, the file counts as 0 bytes against the bound.
    size = ::fstat(::fileno(opened.file.get()), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return std::move(opened.file);
}

// Sends the utility library's warnings to the loader's warning callback while it lives.
class ReporterToWarnings {
public:
    explicit ReporterToWarnings(const CSlnLoader::Impl& loader, const std::string& path) {
        // The sink keeps a reference to the loader but its own copy of the path, so the loader
        // must outlive this object. The previous sink is kept and put back by the destructor.
        m_previous = Quorin::XCReporter::SetSink([&loader, path](int, const std::string& message) {
            loader.warn("CSlnLoader: " + path + ": " + message);
        });
    }
    ~ReporterToWarnings() { Quorin::XCReporter::SetSink(std::move(m_previous)); }
    ReporterToWarnings(const ReporterToWarnings&) = delete;
    ReporterToWarnings& operator=(const ReporterToWarnings&) = delete;

private:
    Quorin::XCReporter::Sink m_previous;
};

} // namespace

// The extension, from the last dot of the URL and compared with case, decides how the file is
// read. A ".sln" is opened at its own path; the other kinds are first fetched through the media
// manager, and the file it names is read instead.
bool CSlnLoader::Impl::load(const std::string& urlText) {
    url = urlText;
    try {
        path = text(CSlnURLTool::URL2Path(urlText.c_str(), nullptr).c_str());
    } catch (const std::exception& error) {
        throw std::runtime_error("CSlnLoader::initFromFile : " + urlText + ": " + error.what());
    }
    key = canonical(path);
    const size_t dot = urlText.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : urlText.substr(dot);
    if (extension == ".sln") {
        fileType = eScene;
        realPath = path;
        return fileLoad();
    }
    const char* media = medias ? medias->loadMedia(urlText.c_str()) : nullptr;
    // Without a media manager, or when it has no file for the URL, the load answers false and
    // throws nothing.
    if (!media || !*media)
        return false;
    realPath = pathOfURL(media);
    if (extension == ".slna") {
        fileType = eArchive;
        return fileLoad();
    }
    // Only the beginning of the extension is compared for ".jpg", so text after it, such as a
    // query, is accepted.
    if (extension == ".slno" || startsWith(extension, ".jpg")) {
        fileType = eObject;
        const bool result = fileLoad();
        // Runs whatever fileLoad answered. After a refusal there are no definitions yet, so no
        // instance is placed.
        completeObjectFile();
        return result;
    }
    if (extension == ".slns") {
        fileType = eShader;
        return shaderLoad();
    }
    fileType = eUnknown;
    return false;
}

// The order of the steps matters. Referenced files are loaded before the instances, which look up
// their definitions in them, and the hierarchy comes last because a parent may be listed after its
// child.
bool CSlnLoader::Impl::fileLoad() {
    const std::string self = canonical(realPath);
    for (const std::string& above : openAbove) {
        // Canonical paths are compared, so a cycle is recognised even when the files name each
        // other by different relative paths or through links.
        if (above == self) {
            warn("CSlnLoader: " + realPath + ": the file refers back to itself through its references");
            refusedAsCycle = true;
            return false;
        }
    }
    // openAbove counts the files above this one: the first file has none, and a file with
    // kMaxReferenceDepth files above it is refused.
    if (openAbove.size() >= static_cast<size_t>(kMaxReferenceDepth)) {
        warn("CSlnLoader: " + realPath + ": references nested deeper than " + std::to_string(kMaxReferenceDepth) +
             " files");
        return false;
    }
    {
        std::uint64_t size = 0;
        quorin::foundation::FileHandle file = openImportFile(realPath, size);
        // The file is opened first because its size is needed for the bound, but it is counted
        // before any of it is parsed. A refused file closes with its handle.
        if (!admit(realPath, size))
            return false;
        CSlnFileReadStream stream(file.release());
        if (!manager->read(stream, 0)) {
            warn("CSlnLoader: " + realPath + ": " + text(manager->getLastError()));
            return false;
        }
    }

    // Definitions: the objects, or the whole file as one.
    ISlnList<ISlnObject>* objects = manager->getObjects();
    // A file without objects is one definition backed by the manager itself. It is given no
    // identifier, so instances find it by URL or path.
    if (objects->getCount() == 0) {
        auto definition = std::make_unique<CSlnLoaderDefinition>();
        definition->excluded = manager->isExcluded();
        definition->manager = manager.get();
        definition->materials = manager->getMaterials();
        definition->model = manager->getModel();
        definition->name = url;
        definitions.push_back(std::move(definition));
    } else {
        for (int i = 0; i < objects->getCount(); ++i) {
            ISlnObject* object = objects->getItem(i);
            // Runs before the definition is made, as it may fill in the object's materials and
            // name.
            prepareObject(object);
            auto definition = std::make_unique<CSlnLoaderDefinition>();
            definition->excluded = object->isExcluded();
            definition->materials = object->getMaterials();
            definition->object = object;
            definition->model = manager->getModel();
            definition->id = object->getInfo()->getId();
            definition->name = url;
            definitions.push_back(std::move(definition));
        }
    }

    // Referenced files.
    ISlnList<ISlnObjectInstance>* placed = manager->getObjectInstances();
    // A first pass loads every referenced file, so that the second can search all of them whatever
    // the order of the instances.
    for (int i = 0; i < placed->getCount(); ++i) {
        std::string original;
        const std::string reference = referenceURL(placed->getItem(i), &original);
        if (!reference.empty())
            loadReference(original, reference);
    }

    // Instances.
    for (int i = 0; i < placed->getCount(); ++i) {
        ISlnObjectInstance* objectInstance = placed->getItem(i);
        CSlnLoaderDefinition* definition = nullptr;
        // A component decides by identifier; a file reference is looked at only when the instance
        // has no component.
        if (ISlnComponent* component = objectInstance->getComponent()) {
            const CSlnUUID wanted = component->getInfo()->getId();
            definition = findDefinition(
                [&](const CSlnLoaderDefinition& d, const std::string&) { return d.id == wanted; });
        } else if (const std::string reference = referenceURL(objectInstance); !reference.empty()) {
            // The definitions of the file the reference names, by whatever path it was loaded.
            const std::string& file = keyOf(reference);
            definition = findDefinition([&](const CSlnLoaderDefinition& d, const std::string& dKey) {
                return d.name == reference || dKey == file;
            });
        }
        // The instance is kept even when no definition was found: it can still be a parent whose
        // transform its children need. createScene places it but draws nothing for it.
        auto owned = std::make_unique<CSlnLoaderInstance>(objectInstance, definition);
        CSlnLoaderInstance* instance = owned.get();
        ownedInstances.push_back(std::move(owned));
        if (definition) {
            definition->instances.push_back(instance);
            ISlnAnimationSettings* settings = objectInstance->getAnimationSettings();
            if (!settings) {
                // Instances without animation settings take this path; those with settings leave
                // the material identifiers as the file gave them.
                makeMaterialIdsUnique(*definition);
            } else if (ISlnAnimationSource* source = definition->model ? definition->model->getAnimationSource() : nullptr;
                       source && !definition->excluded && medias && animations) {
                // An animation needs a source in the model, a definition that is not excluded and
                // both managers. The object is registered under its instance before the animation
                // is created for that instance's identifier.
                const char* real = medias->getRealURL(source->getURL());
                if (real && *real) {
                    animations->registerObject(objectInstance, source, real, definition->name.c_str(),
                                               definition->getVertices(), definition->getFaces());
                    instance->animation = animations->createAnimation(settings->getStart(), settings->getDuration(),
                                                                      objectInstance->getInfo()->getId());
                }
            }
        }
        instances.push_back(instance);
        // emplace keeps the first entry, so a later instance with the same identifier does not
        // replace it.
        instanceIndex.emplace(objectInstance->getInfo()->getId(), instance);
    }

    // Hierarchy.
    for (int i = 0; i < placed->getCount(); ++i) {
        ISlnObjectInstance* objectInstance = placed->getItem(i);
        // With a repeated identifier this finds the first instance again and links it once more,
        // which createScene tolerates by taking each instance once.
        CSlnLoaderInstance* instance = instanceById(objectInstance->getInfo()->getId());
        if (!instance)
            continue;
        const CSlnUUID parentId = objectInstance->getParentId();
        if (parentId.isNull()) {
            // A null parent makes a root. An identifier that matches no instance links it nowhere,
            // so the walk from the roots does not reach it.
            roots.push_back(instance);
        } else if (CSlnLoaderInstance* parent = instanceById(parentId)) {
            parent->children.push_back(instance);
            instance->parent = parent;
        }
    }
    return true;
}

std::string CSlnLoader::Impl::referenceURL(ISlnObjectInstance* instance, std::string* original) {
    const char* value = nullptr;
    // The first kind of reference present decides: file reference, then link, then external
    // object. A later kind is not consulted even when the first has an empty URL.
    if (ISlnFileReference* reference = instance->getFileReference())
        value = reference->getURL();
    else if (ISlnLink* link = instance->getLink())
        value = link->getFile();
    else if (ISlnExternalObject* external = instance->getExternalObject())
        value = external->getURL();
    const std::string reference = text(value);
    if (original)
        *original = reference;
    if (reference.empty() || !relocateCallback)
        return reference;
    const auto known = relocated.find(reference);
    if (known != relocated.end())
        return known->second;
    // The answer is stored before it is returned, so both passes of fileLoad see the same target
    // even if the callback would answer differently a second time.
    return relocated[reference] = relocateCallback(reference);
}

void CSlnLoader::Impl::loadReference(const std::string& reference, const std::string& target) {
    // A file is loaded once per import, by its canonical path, whether named as written, as
    // relocated or by another path; one that failed is not tried (nor reported) again.
    const std::string& wanted = keyOf(target);
    // Looks in this loader's own files first, by the reference as written or by canonical path,
    // then in its failures, then in what the whole import knows.
    for (const auto& loader : nested) {
        if (loader->m_impl->url == reference || loader->m_impl->key == wanted)
            return;
    }
    for (const auto& loader : failed) {
        if (loader->m_impl->url == target || loader->m_impl->key == wanted)
            return;
    }
    if (files->failed.count(wanted) != 0)
        return;
    if (const auto known = files->loaded.find(wanted); known != files->loaded.end()) {
        // The record holds files weakly, so one that no loader keeps any more gives null here and
        // is loaded afresh.
        if (std::shared_ptr<CSlnLoader> shared = known->second.lock()) {
            // Components belong to the referring file, so even a file loaded earlier has to be
            // matched against this file's components.
            for (const auto& definition : shared->m_impl->definitions)
                matchComponents(*definition, reference, target);
            nested.push_back(std::move(shared));
            return;
        }
    }
    auto loader = std::make_shared<CSlnLoader>(medias, animations);
    // The nested loader gets the callbacks, the import record and the chain of open files before
    // it loads, because its own references are loaded during that call.
    loader->m_impl->relocateCallback = relocateCallback;
    loader->m_impl->warningCallback = warningCallback;
    loader->m_impl->files = files;
    loader->m_impl->openAbove = openAbove;
    loader->m_impl->openAbove.push_back(canonical(realPath));
    bool loaded = false;
    std::string reason;
    try {
        loaded = loader->m_impl->load(target);
    } catch (const std::exception& error) {
        // A referenced file that cannot be opened or read costs its instances, not the scene.
        reason = error.what();
    }
    if (!loaded) {
        const char* real = medias ? medias->getRealURL(target.c_str()) : nullptr;
        warn("CSlnLoader: Init file failed with " + (real && *real ? pathOfURL(real) : std::string()));
        if (!reason.empty())
            warn(reason);
        // Suppose A refers to B, B to C and C back to B. B is refused beneath C, yet it loads
        // properly from A; recording it as failed would make every later reference to B give up.
        if (!loader->m_impl->refusedAsCycle)
            files->failed.insert(wanted);
        failed.push_back(std::move(loader));
        return;
    }
    for (const auto& definition : loader->m_impl->definitions)
        matchComponents(*definition, reference, target);
    // Recorded only after a complete load, so a file still being loaded is not found here.
    // References back to it are caught by openAbove instead.
    files->loaded[wanted] = loader;
    nested.push_back(std::move(loader));
}

bool CSlnLoader::Impl::admit(const std::string& file, std::uint64_t bytes) {
    std::string bound;
    if (files->files >= files->maxFiles)
        bound = std::to_string(files->maxFiles) + " files";
    else if (bytes > files->maxBytes - files->bytes)
        bound = std::to_string(files->maxBytes) + " bytes";
    if (!bound.empty()) {
        if (!files->boundReported)
            warn("CSlnLoader: " + file + ": not opened: the import would open more than " + bound);
        files->boundReported = true;
        // A refused file is not counted, so a smaller one may still be admitted after it.
        return false;
    }
    ++files->files;
    files->bytes += bytes;
    return true;
}

// Resolving a path asks the file system, so the answer is kept for the import. References into a
// std::map stay valid when entries are added, which loadReference relies on: it holds this result
// while nested loads add more.
const std::string& CSlnLoader::Impl::keyOf(const std::string& target) {
    const auto known = files->keys.find(target);
    if (known != files->keys.end())
        return known->second;
    return files->keys[target] = canonical(pathOfURL(target));
}

void CSlnLoader::Impl::matchComponents(CSlnLoaderDefinition& definition, const std::string& reference,
                                       const std::string& target) {
    ISlnList<ISlnComponent>* components = manager->getComponents();
    ISlnComponent* match = nullptr;
    // The component with the definition's identifier, else the one that names the same file.
    if (!definition.id.isNull()) {
        // The search by identifier covers all components before any path is compared, so an
        // identifier wins over an earlier component that merely names the same file.
        for (int i = 0; i < components->getCount() && !match; ++i) {
            if (components->getItem(i)->getInfo()->getId() == definition.id)
                match = components->getItem(i);
        }
    }
    // URLs are compared as paths, so two spellings that convert to the same path count as equal.
    // Both the written and the relocated reference are accepted.
    const std::string targetPath = pathOfURL(target);
    const std::string referencePath = pathOfURL(reference);
    for (int i = 0; i < components->getCount() && !match; ++i) {
        const std::string componentURL = text(components->getItem(i)->getURL());
        if (componentURL.empty())
            continue;
        const std::string componentPath = pathOfURL(componentURL);
        if (componentPath == targetPath || componentPath == referencePath)
            match = components->getItem(i);
    }
    // The component is pointed at the relocated file only when it names another path than the file
    // the definition was loaded from.
    if (match && pathOfURL(text(match->getURL())) != pathOfURL(definition.name))
        match->setURL(target.c_str());
    // Null when nothing matched; computeMaterials then looks to the object or the definition for
    // overrides.
    definition.component = match;
}

template <typename Match> CSlnLoaderDefinition* CSlnLoader::Impl::findDefinition(const Match& match) {
    std::set<const Impl*> searched;
    return findDefinition(match, searched);
}

template <typename Match>
CSlnLoaderDefinition* CSlnLoader::Impl::findDefinition(const Match& match, std::set<const Impl*>& searched) {
    // insert answers false for a loader already searched. Without this, a file shared along many
    // paths would be searched again for each of them.
    if (!searched.insert(this).second)
        return nullptr;
    // This file's definitions come before those of nested files, so on equal identifiers the
    // nearest file wins.
    for (const auto& definition : definitions) {
        if (match(*definition, key))
            return definition.get();
    }
    for (const auto& loader : nested) {
        if (CSlnLoaderDefinition* found = loader->m_impl->findDefinition(match, searched))
            return found;
    }
    return nullptr;
}

// computeMaterials matches overrides by identifier, so two materials sharing one would both be
// replaced by the same override. The first keeps its identifier and each later duplicate gets a
// new one.
void CSlnLoader::Impl::makeMaterialIdsUnique(CSlnLoaderDefinition& definition) {
    if (!definition.materials)
        return;
    std::set<CSlnUUID> seen;
    for (int i = 0; i < definition.materials->getCount(); ++i) {
        ISlnMaterial* material = definition.materials->getItem(i);
        if (!seen.insert(material->getId()).second) {
            const CSlnUUID fresh = newGuid();
            material->setId(fresh);
            seen.insert(fresh);
        }
    }
}

void CSlnLoader::Impl::prepareObject(ISlnObject* object) {
    const CSlnUUID id = object->getInfo()->getId();
    ISlnList<ISlnObjectInstance>* placed = manager->getObjectInstances();
    if (object->getMaterials()->getCount() == 0) {
        ISlnList<ISlnMaterial>* loose = manager->getMaterials();
        // The file's loose materials are moved to the object: each is copied, then removed from
        // the front until none is left. The first object without materials takes them all, and the
        // next one finds the list empty.
        while (loose->getCount() > 0) {
            object->getMaterials()->createItem(-1)->assign(loose->getItem(0));
            loose->removeItem(0);
        }
        for (int i = 0; i < placed->getCount(); ++i) {
            ISlnComponent* component = placed->getItem(i)->getComponent();
            if (!component || !(component->getInfo()->getId() == id))
                continue;
            // The object and each component with its identifier complete each other: an empty
            // component list is filled from the object, and an object still empty takes the
            // component's materials. Lists that both hold something are left alone.
            ISlnList<ISlnMaterial>* own = component->getMaterials();
            ISlnList<ISlnMaterial>* mine = object->getMaterials();
            if (own->getCount() == 0) {
                for (int m = 0; m < mine->getCount(); ++m)
                    own->createItem(-1)->assign(mine->getItem(m));
            } else if (mine->getCount() == 0) {
                for (int m = 0; m < own->getCount(); ++m)
                    mine->createItem(-1)->assign(own->getItem(m));
            }
        }
    }
    // An unnamed object is called "Model", and so are the instances placed through a component
    // with its identifier.
    if (text(object->getName()).empty()) {
        object->setName("Model");
        for (int i = 0; i < placed->getCount(); ++i) {
            ISlnComponent* component = placed->getItem(i)->getComponent();
            if (component && component->getInfo()->getId() == id)
                placed->getItem(i)->getInfo()->setName("Model");
        }
    }
}

CSlnLoaderInstance* CSlnLoader::Impl::instanceById(const CSlnUUID& id) {
    const auto found = instanceIndex.find(id);
    return found == instanceIndex.end() ? nullptr : found->second;
}

// The shader is read into an object with a single material, which the manager holds. No definition
// or instance is made of it, so a scene created afterwards shows no geometry.
bool CSlnLoader::Impl::shaderLoad() {
    std::uint64_t size = 0;
    quorin::foundation::FileHandle file = openImportFile(realPath, size);
    if (!admit(realPath, size))
        return false;
    QuorinXML::CSimpleXMLReadStream stream(file.release());
    auto* shader = new Quorin::Vexil::XCXMLShader();
    // The shader is reference counted: it is held from here on and released by the guard on every
    // way out, exceptions included.
    shader->AddRef();
    const std::unique_ptr<Quorin::Vexil::XCXMLShader, void (*)(Quorin::Vexil::XCXMLShader*)> hold(
        shader, [](Quorin::Vexil::XCXMLShader* s) { s->Release(); });
    try {
        // Warnings are redirected only while the shader is read and upgraded; the previous sink is
        // back before the material is filled in.
        const ReporterToWarnings reporter(*this, realPath);
        shader->Read(stream);
        shader->Upgrade();
    } catch (const std::exception& error) {
        throw std::runtime_error("CSlnLoader::initFromFile : " + realPath + ": " + error.what());
    }
    ISlnObject* object = manager->getObjects()->createItem(-1);
    ISlnMaterial* material = object->getMaterials()->createItem(-1);
    if (!material->getInfo()->loadFromXML(shader->GetShaderElement(), 0))
        throw std::runtime_error("CSlnLoader::initFromFile : " + realPath + ": the shader's property cannot be read");
    material->getTCE()->setKindName(lookupShaderKindName(shader->GetModel()));
    material->getTCE()->setURL(url.c_str());
    // Called last, once the properties, the kind name and the URL are all in place.
    material->complete();
    return true;
}

// An object file needs something to place it, so each definition gets one new root instance, named
// after the file and attached to a single new view entry. These instances are not entered in the
// index, so instanceById does not find them.
void CSlnLoader::Impl::completeObjectFile() {
    ISlnView* view = manager->getViews()->createItem(-1);
    ISlnViewEntry* entry = view->getSettings()->getEntries()->createItem(-1);
    roots.clear();
    const std::string stem = stemOf(path);
    for (const auto& definition : definitions) {
        definition->instances.clear();
        ISlnObjectInstance* objectInstance = manager->getObjectInstances()->createItem(-1);
        objectInstance->getInfo()->setName(stem.c_str());
        objectInstance->attachEntry(entry);
        auto owned = std::make_unique<CSlnLoaderInstance>(objectInstance, definition.get());
        definition->instances.push_back(owned.get());
        roots.push_back(owned.get());
        ownedInstances.push_back(std::move(owned));
    }
    // The scene is built for its side effects, the matrices and materials stored in this loader's
    // instances, and is then thrown away.
    delete createScene();
}

void CSlnLoader::Impl::computeMatrix(CSlnLoaderInstance& instance) {
    // Each matrix is composed once per build from its parent's: walk up only to the nearest
    // ancestor already placed in this build (parents come first in the scene walk, so that is
    // usually the parent itself).
    const std::uint64_t walk = ++chainWalk;
    std::vector<CSlnLoaderInstance*> chain;
    CSlnLoaderInstance* placed = nullptr;
    for (CSlnLoaderInstance* at = &instance; at; at = at->parent) {
        // An ancestor with the current stamp already has its final matrix, so the walk can stop
        // there and start from it.
        if (at->matrixBuild == matrixBuild) {
            placed = at;
            break;
        }
        // Meeting an instance twice in one walk means that the parents form a loop with no placed
        // ancestor in it.
        if (at->chainWalk == walk) {
            // Caught here: the instance keeps its previous matrix and the scene is built.
            warn("CSlnLoader: XCSlnObjectTool::getLocal2WorldMatrix - Object references are circulars (" +
                 text(instance.objectInstance->getInfo()->getName()) + ")");
            return;
        }
        at->chainWalk = walk;
        chain.push_back(at);
    }
    const CSlnPoint camera{0.0, 0.0, 0.0};
    const CSlnPoint position{1.0, 1.0, 1.0};
    CSlnMatrix matrix = placed ? placed->matrix : CSlnMatrix();
    float factor = placed ? placed->factor : 1.0f;
    const CSlnLoaderInstance* above = placed;
    // The chain was gathered from the instance upwards, so it is run backwards, parent before
    // child. The decrement inside the test lets an unsigned index reach 0 without wrapping.
    for (size_t k = chain.size(); k-- > 0;) {
        CSlnLoaderInstance& current = *chain[k];
        ISlnObjectInstance* level = current.objectInstance;
        const bool plantMember = above && text(above->objectInstance->getTypeName()) == "3DPlantGroupInstances" &&
                                 level->isPlantGroupMember();
        // The factor passed in covers the ancestors only; this level's own scale is multiplied in
        // afterwards, for the levels below.
        matrix = CSlnObjectInstanceTool::getObjectTransformToWorld(level, factor, matrix, &camera, &position, false,
                                                                  false, plantMember, false);
        const CSlnPoint s = level->getScale();
        // The mean of the absolute scales, so mirroring does not change it: a scale of (1, -2, 3)
        // gives 2, and a child with the same scale below it gives 4.
        factor = factor * ((std::fabs(static_cast<float>(s.x)) + std::fabs(static_cast<float>(s.y)) +
                            std::fabs(static_cast<float>(s.z))) /
                           3.0f);
        current.matrix = matrix;
        current.factor = factor;
        current.matrixBuild = matrixBuild;
        above = &current;
    }
}

// The instance must have a definition. The result starts as the instance's default key; without a
// selector, an animated file reference supplies its own key instead.
CSlnUUID CSlnLoader::Impl::variantKey(CSlnLoaderInstance& instance) {
    ISlnObjectInstance* objectInstance = instance.objectInstance;
    CSlnUUID key = objectInstance->getDefaultVariantKey();
    ISlnVariantSelector* selector = objectInstance->getVariantSelector();
    if (!selector) {
        if (objectInstance->getAnimationSettings() && objectInstance->getFileReference())
            key = objectInstance->getFileReference()->getVariantKey();
        return key;
    }
    ISlnModel* model = instance.definition->model;
    ISlnList<ISlnVariant>* variants = model ? model->getVariants() : nullptr;
    const ISlnTime* date = selector->getDate();
    if (!variants || !date)
        return key;
    const int32_t wanted = selector->getIndex();
    // The first variant that fits decides. Its range must hold the selector's date, in any year,
    // and its index must match, where -1 accepts any index. A range from November to February
    // therefore fits a date in January.
    for (int i = 0; i < variants->getCount(); ++i) {
        ISlnVariant* variant = variants->getItem(i);
        if (CTimeTool::isInRange(*date, *variant->getStart(), *variant->getEnd(), false) &&
            (wanted == -1 || variant->getIndex() == wanted))
            return variant->getKey();
    }
    return key;
}

// Starts from the definition's list and replaces entries in place, so the number and order of the
// materials stay those of the definition.
void CSlnLoader::Impl::computeMaterials(CSlnLoaderInstance& instance) {
    CSlnLoaderDefinition& definition = *instance.definition;
    ISlnObjectInstance* objectInstance = instance.objectInstance;
    std::vector<ISlnMaterial*>& materials = instance.materials;
    materials.clear();
    if (definition.materials) {
        for (int i = 0; i < definition.materials->getCount(); ++i)
            materials.push_back(definition.materials->getItem(i));
    }
    // Only one source of overrides is used, the most specific one present: the instance's own,
    // then the component's, then the object's, then the definition's.
    ISlnList<ISlnMaterial>* overrides = nullptr;
    if (objectInstance->hasOwnMaterials())
        overrides = objectInstance->getOwnMaterials();
    else if (definition.component)
        overrides = definition.component->getMaterials();
    else if (definition.object)
        overrides = definition.object->getMaterials();
    else
        overrides = definition.materials;
    if (!overrides)
        return;
    const CSlnUUID key = variantKey(instance);
    for (int i = 0; i < overrides->getCount(); ++i) {
        ISlnMaterial* element = overrides->getItem(i);
        // With a null key every override applies, whatever its variant; otherwise only those of
        // the chosen variant do.
        if (!(element->getVariantKey() == key) && !key.isNull())
            continue;
        // An override whose identifier is not in the list adds nothing. With materials 1 and 2, an
        // override for 2 replaces the second and one for 3 is ignored.
        for (ISlnMaterial*& material : materials) {
            if (material->getId() == element->getId())
                material = element;
        }
    }
}

// The caller owns the scene. Its objects point into this loader's manager, and its lights keep a
// pointer to this loader, so the scene must be destroyed first.
ISlnLoaderScene* CSlnLoader::Impl::createScene() {
    auto scene = std::make_unique<CSlnLoaderScene>();
    // The new stamp makes the matrices of the previous build stale, so each is computed again.
    ++matrixBuild;
    // Depth-first, parents before children in child order; an instance met twice (a damaged
    // hierarchy) is taken once.
    std::set<CSlnLoaderInstance*> visited;
    // The list is used as a stack, so roots and children go in backwards for the first of them to
    // come out first.
    std::vector<CSlnLoaderInstance*> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        CSlnLoaderInstance* instance = pending.back();
        pending.pop_back();
        if (!visited.insert(instance).second)
            continue;
        for (auto child = instance->children.rbegin(); child != instance->children.rend(); ++child)
            pending.push_back(*child);
        // Placed before the test for a definition, because children below an empty instance start
        // from its matrix.
        computeMatrix(*instance);
        CSlnLoaderDefinition* definition = instance->definition;
        if (!definition)
            continue;
        computeMaterials(*instance);
        const bool byComponent = instance->objectInstance->getComponent() != nullptr;
        CSlnLoaderDefinition* used = nullptr;
        // Instances of one definition are gathered under one scene definition. An identifier
        // always joins them; a name does so only when the instance is not placed by a component.
        for (const auto& candidate : scene->definitions) {
            const bool sameId = !definition->id.isNull() && candidate->id == definition->id;
            // By name only definitions without identifier (whole files): two objects of one file
            // share the file's name but are different definitions.
            const bool sameName = definition->id.isNull() && candidate->id.isNull() && !definition->name.empty() &&
                                  candidate->name == definition->name;
            if (sameId || (!byComponent && sameName)) {
                used = candidate.get();
                break;
            }
        }
        if (!used) {
            scene->definitions.push_back(definition->sceneCopy());
            used = scene->definitions.back().get();
        }
        // The scene gets its own copy of matrix, materials and animation, so a later build does
        // not change a scene already handed out.
        auto copy = std::make_unique<CSlnLoaderInstance>(instance->objectInstance, used);
        copy->matrix = instance->matrix;
        copy->materials = instance->materials;
        copy->animation = instance->animation;
        used->instances.push_back(copy.get());
        used->ownedInstances.push_back(std::move(copy));
    }

    ISlnList<ISlnLight>* lights = manager->getLights();
    // The file's own lights have no owner and stay in file coordinates.
    for (int i = 0; i < lights->getCount(); ++i)
        scene->lights.push_back(std::make_unique<CSlnLoaderLight>(this, lights->getItem(i), nullptr));
    for (const auto& definition : scene->definitions) {
        for (CSlnLoaderInstance* instance : definition->instances) {
            ISlnObjectInstance* owner = instance->objectInstance;
            ISlnFileReference* reference = owner->getFileReference();
            // A light source placed by file reference brings the lights of that reference, each
            // tied to the instance that moves it.
            if (!owner->getLightSource() || !reference)
                continue;
            ISlnList<ISlnLight>* carried = reference->getLights();
            for (int i = 0; i < carried->getCount(); ++i)
                scene->lights.push_back(std::make_unique<CSlnLoaderLight>(this, carried->getItem(i), owner));
        }
    }
    return scene.release();
}

// Loader objects.

ISlnLoaderDefinition* CSlnLoaderInstance::getDefinition() {
    return definition;
}

// A definition is backed either by the manager, for a whole file, or by one object. fileLoad sets
// exactly one of them, and these getters rely on that.
bool CSlnLoaderDefinition::isExcluded() {
    return manager ? manager->isExcluded() : object->isExcluded();
}

void* CSlnLoaderDefinition::getExtraData() {
    return manager ? manager->getExtraData() : object->getExtraData();
}

ISlnList<CSlnPoint>* CSlnLoaderDefinition::getVertices() {
    return manager ? manager->getVertices() : object->getVertices();
}

ISlnList<ISlnFace>* CSlnLoaderDefinition::getFaces() {
    return manager ? manager->getFaces() : object->getFaces();
}

// The instances are left out because the scene adds its own. The materials are left out too, as
// each scene instance carries its computed list.
std::unique_ptr<CSlnLoaderDefinition> CSlnLoaderDefinition::sceneCopy() const {
    auto copy = std::make_unique<CSlnLoaderDefinition>();
    copy->excluded = excluded;
    copy->manager = manager;
    copy->model = model;
    copy->object = object;
    copy->component = component;
    copy->name = name;
    copy->id = id;
    return copy;
}

// The matrix is looked up at each call in the loader's instances, not in the scene's copies, so it
// is the one from the latest build. A light without an owner, or whose owner is not found, keeps
// its untransformed position.
CSlnPoint CSlnLoaderLight::getPosition() {
    CSlnPoint position = m_light->getPosition();
    if (m_owner) {
        if (CSlnLoaderInstance* instance = m_loader->instanceById(m_owner->getInfo()->getId()))
            position = instance->matrix.transformPoint(position);
    }
    return position;
}

CSlnPoint CSlnLoaderLight::getTarget() {
    CSlnPoint target = m_light->getTarget();
    if (m_owner) {
        if (CSlnLoaderInstance* instance = m_loader->instanceById(m_owner->getInfo()->getId()))
            target = instance->matrix.transformPoint(target);
    }
    // Aiming at an object overrides the stored target: the model's reference point is placed with
    // that instance's matrix. If the object or its model is missing, the target computed above
    // stands.
    if (m_light->getTargetMode() == ISlnLight::eTargetObject) {
        CSlnLoaderInstance* aimed = m_loader->instanceById(m_light->getTargetObjectId());
        if (aimed && aimed->definition && aimed->definition->model)
            target = aimed->matrix.transformPoint(aimed->definition->model->getReferencePoint());
    }
    return target;
}

ISlnLoaderDefinition* CSlnLoaderScene::getUsedDefinition(uint32_t index) {
    if (index >= definitions.size())
        throw std::runtime_error("ISlnLoaderScene::getUsedDefinition : bad index");
    return definitions[index].get();
}

ISlnLoaderLight* CSlnLoaderScene::getUsedLight(uint32_t index) {
    if (index >= lights.size())
        throw std::runtime_error("ISlnLoaderScene::getUsedLight : bad index");
    return lights[index].get();
}

// The exported loader.

namespace {

// Turns a missing implementation into an exception that names the operation, where the callers
// would otherwise dereference null.
CSlnLoader::Impl& need(const std::unique_ptr<CSlnLoader::Impl>& impl, const char* operation) {
    if (!impl)
        throw std::runtime_error(std::string("CSlnLoader::") + operation + " : private data is null");
    return *impl;
}

} // namespace

// Both managers are borrowed: the loader does not destroy them, so they must outlive it. Either
// may be null, at the cost of fetched media or animations.
CSlnLoader::CSlnLoader(XIMediasMgr* mediasManager, XIAnimationMgr* animationManager)
    : m_impl(std::make_unique<Impl>(mediasManager, animationManager)) {}

CSlnLoader::~CSlnLoader() = default;

// Set this before initFromFile: references are relocated during the load, and nested loaders copy
// the callback when they are created.
void CSlnLoader::setRelocalizeFileCallback(std::function<std::string(std::string)> callback) {
    need(m_impl, "setRelocalizeFileCallback").relocateCallback = std::move(callback);
}

// Set the bounds before loading. admit subtracts the bytes already counted from maxBytes in
// unsigned arithmetic, which holds only while the count does not exceed the bound.
void CSlnLoader::setImportLimits(std::size_t maxFiles, std::uint64_t maxBytes) {
    ImportFiles& files = *need(m_impl, "setImportLimits").files;
    files.maxFiles = maxFiles;
    files.maxBytes = maxBytes;
}

void CSlnLoader::setWarningLogCallback(std::function<void(std::string)> callback) {
    need(m_impl, "setWarningLogCallback").warningCallback = std::move(callback);
}

// A null URL, a file that cannot be opened and an unreadable shader throw, while a refused or
// unparsable scene file answers false after a warning.
bool CSlnLoader::initFromFile(const char* url) {
    Impl& impl = need(m_impl, "initFromFile");
    if (!url)
        throw std::runtime_error("CSlnLoader::initFromFile : URL is null");
    return impl.load(url);
}

ISlnMgr* CSlnLoader::getSlnMgr() {
    return m_impl ? m_impl->manager.get() : nullptr;
}

ISlnLoaderScene* CSlnLoader::createScene() {
    return need(m_impl, "createScene").createScene();
}

// The pointer refers to the loader's own string, so it is valid only until the next load or the
// loader's end. getRealPath works the same way.
const char* CSlnLoader::getPath() {
    return need(m_impl, "getPath").path.c_str();
}

const char* CSlnLoader::getRealPath() {
    return need(m_impl, "getRealPath").realPath.c_str();
}

CSlnLoader::eFileType CSlnLoader::getFileType() {
    return need(m_impl, "getFileType").fileType;
}

const char* CSlnLoader::LoadMedia(const char* url) {
    Impl& impl = need(m_impl, "LoadMedia");
    return impl.medias ? impl.medias->loadMedia(url) : nullptr;
}

const char* CSlnLoader::RealURL(const char* url) {
    Impl& impl = need(m_impl, "RealURL");
    return impl.medias ? impl.medias->getRealURL(url) : nullptr;
}

// Answers null for an unknown identifier, and the first instance when several share one. Only this
// file's instances are searched, not those of referenced files.
ISlnLoaderInstance* CSlnLoader::findInstance(const CSlnUUID& id) {
    return need(m_impl, "findInstance").instanceById(id);
}

XIMediasMgr* CSlnLoader::CreateMediasMgr(std::string base) {
    return XIMediasMgr::Create(base.c_str());
}

XIAnimationMgr* CSlnLoader::CreateAnimationMgr() {
    return XIAnimationMgr::Create();
}

void CSlnLoader::DeleteMediasMgr(XIMediasMgr* manager) {
    if (manager)
        manager->destroy();
}

void CSlnLoader::DeleteAnimationMgr(XIAnimationMgr* manager) {
    if (manager)
        manager->destroy();
}

} // namespace QrSln
