/*
 * Turns result codes into text and passes failures to one callback shared by the whole process. A
 * failing call returns through fail(), which builds a message from the caller's description and
 * messageOf(), calls the callback if one is set, and gives the code back so that it can be
 * returned in the same statement. GetREDErrorMessage looks up the same texts on request, without
 * involving the callback.
 */
#include "core/Errors.h"

#include "RED/Factory.h"
#include "RED/String.h"

#include <mutex>

namespace RED::detail {

namespace {
struct CallbackSlot {
    std::mutex mutex;
    ERROR_CALLBACK callback = nullptr;
    void* userData = nullptr;
};

// A function-local static is built on first use, so errors can be reported even during static
// initialization.
CallbackSlot& slot() {
    static CallbackSlot callbackSlot;
    return callbackSlot;
}
} // namespace

const char* messageOf(RED_RC code) {
    switch (code) {
    case RED_OK:
        return "success";
    case RED_FAIL:
        return "the operation failed";
    case RED_ALLOC_FAILURE:
        return "out of memory";
    case RED_BAD_PARAM:
        return "an argument is invalid";
    case RED_INVALID_OBJECT:
        return "the object is not a live kit object of the expected kind";
    case RED_INIT_FAILED:
        return "the OpenGL context cannot be used (OpenGL 3.3 is required)";
    case RED_NO_CONTEXT:
        return "no OpenGL context sharing the kit's objects is current";
    case RED_FILE_NOT_FOUND:
        return "the file cannot be opened";
    case RED_FILE_DATA_ERROR:
        return "the file's contents cannot be read";
    case RED_FILE_WRITE_ERROR:
        return "the file cannot be written";
    case RED_UNSUPPORTED_FORMAT:
        return "the pixel, array or file format is not supported";
    case RED_GL_ERROR:
        return "OpenGL reported an error";
    case RED_NOTHING_CHANGED:
        return "success, nothing changed";
    case RED_NOT_IMPLEMENTED:
        return "the operation is not available in this kit";
    case RED_NOT_FOUND:
        return "no such item";
    case RED_WORKFLOW_ERROR:
        return "the call is not allowed in the object's current state";
    default:
        // Null marks an unknown code; each caller puts its own wording in its place.
        return nullptr;
    }
}

RED_RC fail(RED_RC code, const std::string& what) {
    if (code == RED_OK || code == RED_NOTHING_CHANGED) {
        return code;
    }
    ERROR_CALLBACK callback = nullptr;
    void* userData = nullptr;
    {
        // Callback and user data are copied together under the lock, then used after it is
        // released. A callback may therefore call setErrorCallback, which would deadlock on this
        // non-recursive mutex if it were still held.
        const std::lock_guard lock(slot().mutex);
        callback = slot().callback;
        userData = slot().userData;
    }
    if (callback) {
        const char* message = messageOf(code);
        // Code RED_BAD_PARAM with what "Load" gives "Load: an argument is invalid". The text lives
        // only until the callback returns.
        const std::string text = what + ": " + (message ? message : "unknown error");
        callback(code, text.c_str(), userData);
    }
    return code;
}

void setErrorCallback(ERROR_CALLBACK callback, void* userData) {
    const std::lock_guard lock(slot().mutex);
    slot().callback = callback;
    slot().userData = userData;
}

} // namespace RED::detail

namespace RED {

RED_RC GetREDErrorMessage(String& message, RED_RC code) {
    const char* text = detail::messageOf(code);
    if (!text) {
        message.SetUTF8Buffer(("unknown error code " + std::to_string(code)).c_str());
        return RED_BAD_PARAM;
    }
    message.SetUTF8Buffer(text);
    return RED_OK;
}

} // namespace RED
