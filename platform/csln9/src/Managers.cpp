// The media manager of the older media library and the animation manager of the older
// animation library, as far as the legacy scene-file library uses them.
#include "LibKinetor/XIAnimationMgr.h"
#include "LibMedora/XIMediasMgr.h"

#include "QuorinTools/FileURL.h"

#include <deque>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

class MediasMgr final : public XIMediasMgr {
public:
    explicit MediasMgr(std::string base) : m_base(std::move(base)) {}
    // The destructor is private, so callers end the manager here, and every text it handed out
    // dies with it.
    void destroy() override { delete this; }

    // Each call stores a fresh copy, so earlier results stay valid; a null URL gives an empty
    // text.
    const char* getRealURL(const char* url) override { return keep(url ? url : ""); }

    const char* loadMedia(const char* url) override {
        static constexpr std::string_view kScheme = "file://";
        if (!url)
            return nullptr;
        std::string_view text(url);
        if (text.substr(0, kScheme.size()) != kScheme)
            return nullptr;
        text.remove_prefix(kScheme.size());
        // Splits at the last '?', as fromPath writes a '?' of the path itself as "%3F". Without
        // one, rfind gives npos and substr keeps the whole text.
        const size_t query = text.rfind('?');
        std::string path;
        if (Quorin::FileURL::toPath(text.substr(0, query), path) != Quorin::FileURL::Error::None)
            return nullptr;
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file passes, while a directory does
        // not.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return nullptr;
        return keep(url);
    }

private:
    ~MediasMgr() override = default;
    // Texts handed out live as long as the manager (a deque keeps them in place).
    const char* keep(std::string text) { return m_texts.emplace_back(std::move(text)).c_str(); }

    std::string m_base;
    std::deque<std::string> m_texts;
};

class AnimationMgr final : public XIAnimationMgr {
public:
    void destroy() override { delete this; }
    void registerObject(ISlnObjectInstance*, ISlnAnimationSource*, const char* realURL,
                        const char* definitionName, ISlnList<CSlnPoint>*, ISlnList<ISlnFace>*) override {
        // Only the two texts are copied, null becoming empty; the pointers to the instance, source
        // and geometry are not kept.
        m_objects.push_back({realURL ? realURL : "", definitionName ? definitionName : ""});
    }
    void* createAnimation(double start, double duration, const CSlnUUID& instanceId) override {
        // The handle is the address of the new record. Appending to a deque leaves existing
        // elements in place, so earlier handles stay valid, which a growing vector would break.
        // Two calls for one instance give two records.
        return &m_animations.emplace_back(Animation{start, duration, instanceId});
    }
    int getAnimationCount() const override { return static_cast<int>(m_animations.size()); }

private:
    ~AnimationMgr() override = default;
    struct Registered {
        std::string url;
        std::string definition;
    };
    struct Animation {
        double start;
        double duration;
        CSlnUUID instance;
    };
    std::deque<Registered> m_objects;
    std::deque<Animation> m_animations;
};

} // namespace

XIMediasMgr* XIMediasMgr::Create(const char* base) {
    // Null is replaced first because a std::string must not be built from a null pointer.
    return new MediasMgr(base ? base : "");
}

XIAnimationMgr* XIAnimationMgr::Create() {
    return new AnimationMgr();
}
