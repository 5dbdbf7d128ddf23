#pragma once

// The media manager of the older media library: it finds the local file of a media URL.
class XIMediasMgr {
public:
    // A manager for a base text (the caller's key for the media it will ask for).
    static XIMediasMgr* Create(const char* base);

    // Deletes the manager.
    virtual void destroy() = 0;
    // The URL under which a media is really found (here: the URL itself).
    [[nodiscard]] virtual const char* getRealURL(const char* url) = 0;
    // The local file of a "file://" media URL, or null when there is no such file. The text
    // belongs to the manager and lives as long as it.
    [[nodiscard]] virtual const char* loadMedia(const char* url) = 0;

protected:
    virtual ~XIMediasMgr() = default;
};
