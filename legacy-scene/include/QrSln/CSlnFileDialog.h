#pragma once

#include "QrSln/CSlnSimpleString.h"
#include "QrSln/SlnExport.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace QrSln {

// Asks the user for an older-generation scene file to open or to save to, and returns its path
// in UTF-8. The dialog itself is a presenter: by default the desktop's file chooser ("zenity",
// started with an argument vector, never through a shell); a host or a test installs its own.
class SLN_EXPORT CSlnFileDialog {
public:
    // Room of the file-name buffer, in UTF-16 units with the terminating zero.
    static constexpr size_t kBufferSize = 1024;

    struct Filter {
        std::wstring text;
        std::wstring pattern;
    };
    // What the dialog shows.
    struct Request {
        bool save = false;
        std::wstring title;
        std::vector<Filter> filters;
        // The file name proposed at first; empty for none.
        std::wstring fileName;
        // Added, after a dot, to a chosen name without an extension; empty for none.
        std::wstring defaultExtension;
    };
    // Shows the dialog; true with the chosen path, false when the user cancelled or no dialog
    // could be shown.
    using Presenter = std::function<bool(const Request& request, std::wstring& chosen)>;

    // Installs the presenter and returns the previous one; an empty one restores the default.
    static Presenter setPresenter(Presenter presenter);

    // "Open SLN File"; throws std::runtime_error "User don't choose source file" when nothing is
    // chosen.
    static CSlnSimpleString askSrcFile();
    // "Save SLN File", proposing the suggestion followed by ".sln" (invalid UTF-8 throws as
    // CSlnUtfTool does; a name that does not fit the buffer throws "suggested filepath too big");
    // throws "User don't choose destination file" when nothing is chosen.
    static CSlnSimpleString askDestFile(const char* suggested);

    // The arguments with which the default presenter starts the desktop's file chooser.
    static std::vector<std::string> chooserArguments(const Request& request);
};

} // namespace QrSln
