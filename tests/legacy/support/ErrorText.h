#pragma once

#include <string>

namespace quorin::test {

// The text of the exception of that type that call throws, or "<no exception>".
template <typename Exception, typename F> std::string messageOf(F&& call) {
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "<no exception>";
}

} // namespace quorin::test
