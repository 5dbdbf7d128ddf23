#pragma once

// A small binding layer between Lua 5.4 and C++: an owning state, protected chunk loading with
// tracebacks, globals and tables, functions and overload sets made from C++ callables, usertypes
// held by value, and Lua functions held as C++ callables. See README.md.
//
// Lua is built as C, so a Lua error is a longjmp that skips C++ destructors. The rule that keeps
// this sound: every C++ callable runs inside a function that catches every exception and owns
// nothing once it returns; only then, from a frame holding plain data only, is the Lua error
// raised. C++ never calls Lua unprotected (lua_pcall everywhere) and reads arguments only through
// API calls that cannot raise (lua_type, lua_isinteger, lua_tolstring on strings, raw access).

#include <lua.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace sol {

// The error a binding raises or a protected call reports; turned into a Lua error when it leaves
// a bound function.
class error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class type : int {
    none = LUA_TNONE,
    nil = LUA_TNIL,
    boolean = LUA_TBOOLEAN,
    lightuserdata = LUA_TLIGHTUSERDATA,
    number = LUA_TNUMBER,
    string = LUA_TSTRING,
    table = LUA_TTABLE,
    function = LUA_TFUNCTION,
    userdata = LUA_TUSERDATA,
    thread = LUA_TTHREAD,
};

// The meta-functions a usertype may define.
enum class meta_function {
    to_string,
    unary_minus,
    addition,
    subtraction,
    multiplication,
    division,
    equal_to
};

// What a chunk may be: source text, a precompiled chunk, or either.
enum class load_mode { any, text, binary };

// A parameter of a bound callable that receives the calling state and takes no Lua argument.
struct this_state {
    lua_State* L = nullptr;
    operator lua_State*() const noexcept { return L; }
};

namespace detail {

inline const char* mode_text(load_mode mode) noexcept {
    switch (mode) {
    case load_mode::text:
        return "t";
    case load_mode::binary:
        return "b";
    case load_mode::any:
        break;
    }
    return "bt";
}

// Copies `text` into `buffer` (always terminated), for an error raised after the C++ frame ended.
inline void copy_message(char* buffer, std::size_t size, const char* text) noexcept {
    std::size_t length = std::strlen(text);
    if (length >= size) {
        length = size - 1;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Raises `message` as a Lua error with the caller's position in front. Called only from frames
// that own nothing.
inline int raise(lua_State* L, const char* message) {
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    return lua_error(L);
}

// The message handler of every protected call: a string or number error value gets the stack
// traceback appended; any other value is left as it is.
inline int traceback(lua_State* L) {
    const int kind = lua_type(L, 1);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER) {
        return 1;
    }
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

// The value at `index` as text: strings and numbers as Lua writes them, anything else empty.
inline std::string text_of(lua_State* L, int index) {
    const int kind = lua_type(L, index);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER) {
        return {};
    }
    lua_pushvalue(L, index); // lua_tolstring turns a number into a string in place: work on a copy
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

// The type name of the value at `index` for messages: the usertype's name where it has one.
inline std::string type_name_of(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TUSERDATA && luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
        std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        return name;
    }
    if (lua_type(L, index) == LUA_TNUMBER) {
        return lua_isinteger(L, index) ? "integer" : "number";
    }
    return lua_typename(L, lua_type(L, index));
}

inline int default_at_panic(lua_State* L) {
    const std::string message = text_of(L, -1);
    std::fputs(("lua: unprotected error: " + message + "\n").c_str(), stderr);
    return 0;
}

// The main thread of L's state. A reference keeps to it: a coroutine that took the value may be
// collected while the reference lives on, and its lua_State with it.
inline lua_State* main_thread(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

// A value kept alive in the registry of its state; released on destruction. It must not outlive
// its state. It holds the state's main thread, whichever thread (a coroutine, say) it was taken
// on, since the registry is shared by every thread and only the main thread lives as long as the
// state.
class reference {
public:
    reference() noexcept = default;
    // Takes the value at `index` of L's stack without removing it.
    reference(lua_State* L, int index) : m_L(main_thread(L)) {
        lua_pushvalue(L, index);
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    reference(const reference& other) : m_L(other.m_L) {
        if (other.valid()) {
            other.push();
            m_ref = luaL_ref(m_L, LUA_REGISTRYINDEX);
        }
    }
    reference(reference&& other) noexcept
        : m_L(std::exchange(other.m_L, nullptr)), m_ref(std::exchange(other.m_ref, LUA_NOREF)) {}
    reference& operator=(reference other) noexcept {
        std::swap(m_L, other.m_L);
        std::swap(m_ref, other.m_ref);
        return *this;
    }
    ~reference() {
        if (m_L != nullptr && m_ref != LUA_NOREF && m_ref != LUA_REFNIL) {
            luaL_unref(m_L, LUA_REGISTRYINDEX, m_ref);
        }
    }

    [[nodiscard]] bool valid() const noexcept { return m_L != nullptr && m_ref != LUA_NOREF; }
    [[nodiscard]] lua_State* lua_state() const noexcept { return m_L; }
    void push() const { lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_ref); }
    // Onto the stack of L, any thread of the same state.
    void push(lua_State* L) const {
        if (valid()) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
        } else {
            lua_pushnil(L);
        }
    }
    [[nodiscard]] type get_type() const {
        if (!valid()) {
            return type::none;
        }
        push();
        const auto kind = static_cast<type>(lua_type(m_L, -1));
        lua_pop(m_L, 1);
        return kind;
    }

private:
    lua_State* m_L = nullptr;
    int m_ref = LUA_NOREF;
};

} // namespace detail

template <typename T, typename = void> struct stack;

// Any Lua value held from C++.
class object : public detail::reference {
public:
    using detail::reference::reference;

    template <typename T> [[nodiscard]] bool is() const;
    template <typename T> [[nodiscard]] decltype(auto) as() const;
};

class protected_function_result;

// A Lua function held from C++; calling it is always protected.
class protected_function : public detail::reference {
public:
    using detail::reference::reference;

    template <typename... Args> protected_function_result operator()(Args&&... args) const;
};
using function = protected_function;

// A Lua table held from C++; reads and writes are raw (no meta-methods run).
class table : public detail::reference {
public:
    using detail::reference::reference;

    template <typename V> table& set(std::string_view key, V&& value);
    template <typename V> table& set(lua_Integer key, V&& value);
    template <typename F> table& set_function(std::string_view key, F&& callable);
    template <typename T> [[nodiscard]] T get(std::string_view key) const;
    template <typename T> [[nodiscard]] T get(lua_Integer key) const;
    [[nodiscard]] std::size_t size() const;
};

// The outcome of a protected call or of running a chunk: whether it succeeded, the error text
// (with its traceback) when it did not, and the returned values when it did.
class protected_function_result {
public:
    protected_function_result() = default;
    protected_function_result(bool ok, std::string error, std::vector<object> values)
        : m_ok(ok), m_error(std::move(error)), m_values(std::move(values)) {}

    [[nodiscard]] bool valid() const noexcept { return m_ok; }
    // The error value as text (empty when it was neither a string nor a number).
    [[nodiscard]] const std::string& error_text() const noexcept { return m_error; }
    [[nodiscard]] std::size_t return_count() const noexcept { return m_values.size(); }
    template <typename T> [[nodiscard]] T get(std::size_t index = 0) const {
        if (!m_ok) {
            throw error(m_error);
        }
        if (index >= m_values.size()) {
            throw error("the call returned no value at this position");
        }
        return m_values[index].as<T>();
    }

private:
    bool m_ok = false;
    std::string m_error;
    std::vector<object> m_values;
};

namespace detail {

template <typename T> struct is_vector : std::false_type {};
template <typename T, typename A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <typename T> struct is_optional : std::false_type {};
template <typename T> struct is_optional<std::optional<T>> : std::true_type {};
template <typename T> struct is_std_function : std::false_type {};
template <typename R, typename... A> struct is_std_function<std::function<R(A...)>> : std::true_type {};

// One key per C++ type: its address keys the type's metatable in the registry of every state.
template <typename T> struct usertype_key { static inline const char key = 0; };
template <typename T> const void* key_of() noexcept {
    return &usertype_key<std::remove_cv_t<T>>::key;
}

// Whether the value at `index` is a full userdata carrying T's metatable; raw access only.
template <typename T> bool is_value_of(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_getmetatable(L, index) == 0) {
        return false;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, key_of<T>());
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

template <typename T>
constexpr bool is_usertype_v = std::is_class_v<T> && !std::is_same_v<T, std::string> &&
                               !std::is_base_of_v<reference, T> && !std::is_same_v<T, this_state> &&
                               !is_vector<T>::value && !is_optional<T>::value && !is_std_function<T>::value;

// Pushes a C++ value of any supported kind (declared here for the containers below).
template <typename T> void push_value(lua_State* L, T&& value);

} // namespace detail

// --- Conversions between the Lua stack and C++ values ------------------------------------------
// check: whether the value at an index is accepted; get: the C++ value; push: onto the stack.

template <> struct stack<bool> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static const char* name() { return "boolean"; }
};

// Integers accept only Lua's integer subtype: 2.0 is not an integer argument.
template <typename T> struct stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool check(lua_State* L, int i) { return lua_isinteger(L, i) != 0; }
    static T get(lua_State* L, int i) { return static_cast<T>(lua_tointeger(L, i)); }
    static void push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static const char* name() { return "integer"; }
};

// Floating-point parameters take any number; a value beyond a narrower type's range becomes its
// infinity (the conversion itself would be undefined).
template <typename T> struct stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T get(lua_State* L, int i) {
        const lua_Number value = lua_tonumber(L, i);
        if constexpr (sizeof(T) < sizeof(lua_Number)) {
            if (value > static_cast<lua_Number>(std::numeric_limits<T>::max())) {
                return std::numeric_limits<T>::infinity();
            }
            if (value < static_cast<lua_Number>(std::numeric_limits<T>::lowest())) {
                return -std::numeric_limits<T>::infinity();
            }
        }
        return static_cast<T>(value);
    }
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static const char* name() { return "number"; }
};

// Strings accept only strings: a number is not a text argument.
template <> struct stack<std::string> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string get(lua_State* L, int i) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, i, &length);
        return {text, length};
    }
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static const char* name() { return "string"; }
};
template <> struct stack<std::string_view> {
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <> struct stack<const char*> {
    static void push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};
template <std::size_t N> struct stack<char[N]> {
    static void push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};
template <> struct stack<lua_CFunction> {
    static void push(lua_State* L, lua_CFunction v) { lua_pushcfunction(L, v); }
};

// Any value, also a missing argument (which reads as nil).
template <> struct stack<object> {
    static bool check(lua_State* /*L*/, int /*i*/) { return true; }
    static object get(lua_State* L, int i) {
        if (lua_type(L, i) == LUA_TNONE) {
            lua_pushnil(L);
            object value(L, -1);
            lua_pop(L, 1);
            return value;
        }
        return object(L, i);
    }
    static void push(lua_State* L, const object& v) { v.push(L); }
    static const char* name() { return "any value"; }
};

template <> struct stack<table> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static table get(lua_State* L, int i) { return table(L, i); }
    static void push(lua_State* L, const table& v) { v.push(L); }
    static const char* name() { return "table"; }
};

template <> struct stack<protected_function> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TFUNCTION; }
    static protected_function get(lua_State* L, int i) { return protected_function(L, i); }
    static void push(lua_State* L, const protected_function& v) { v.push(L); }
    static const char* name() { return "function"; }
};

// A Lua function taken as a C++ callable: each call is protected; a failure throws sol::error.
template <typename R, typename... A> struct stack<std::function<R(A...)>> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TFUNCTION; }
    static std::function<R(A...)> get(lua_State* L, int i) {
        auto held = std::make_shared<protected_function>(L, i);
        return [held](A... args) -> R {
            protected_function_result result = (*held)(std::forward<A>(args)...);
            if (!result.valid()) {
                throw error(result.error_text());
            }
            if constexpr (!std::is_void_v<R>) {
                return result.get<R>();
            }
        };
    }
    static const char* name() { return "function"; }
};

// A vector goes to Lua as a sequence (indexes from 1).
template <typename T, typename A> struct stack<std::vector<T, A>> {
    static void push(lua_State* L, const std::vector<T, A>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        lua_Integer index = 1;
        for (const T& item : v) {
            detail::push_value(L, item);
            lua_rawseti(L, -2, index++);
        }
    }
};

template <typename T> struct stack<std::optional<T>> {
    static void push(lua_State* L, const std::optional<T>& v) {
        if (v) {
            detail::push_value(L, *v);
        } else {
            lua_pushnil(L);
        }
    }
};

namespace detail {
// What Lua aligns userdata memory for (its LUAI_MAXALIGN).
struct max_align_probe {
    lua_Number n;
    double u;
    void* s;
    lua_Integer i;
    long l;
};
} // namespace detail

// Usertypes: a full userdata holding its own copy of the value, recognised by its metatable.
template <typename T> struct usertype_stack {
    static bool check(lua_State* L, int i) { return detail::is_value_of<T>(L, i); }
    static T& get(lua_State* L, int i) { return *static_cast<T*>(lua_touserdata(L, i)); }
    template <typename V> static void push(lua_State* L, V&& v) {
        void* memory = lua_newuserdatauv(L, sizeof(T), 0);
        new (memory) T(std::forward<V>(v));
        lua_rawgetp(L, LUA_REGISTRYINDEX, detail::key_of<T>());
        if (lua_type(L, -1) != LUA_TTABLE) {
            // Not registered on this state: the value is still held, without methods.
            lua_pop(L, 1);
            return;
        }
        lua_setmetatable(L, -2);
    }
    static std::string name(lua_State* L) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, detail::key_of<T>());
        std::string result = "userdata";
        if (lua_type(L, -1) == LUA_TTABLE) {
            lua_getfield(L, -1, "__name");
            if (lua_type(L, -1) == LUA_TSTRING) {
                result = lua_tostring(L, -1);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return result;
    }
};

namespace detail {

template <typename T> using plain_t = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T> struct converter {
    using type = std::conditional_t<is_usertype_v<T>, usertype_stack<T>, stack<T>>;
};
template <typename T> using converter_t = typename converter<plain_t<T>>::type;

template <typename T> void push_value(lua_State* L, T&& value) {
    using P = plain_t<T>;
    if constexpr (std::is_array_v<P> || std::is_same_v<std::decay_t<T>, const char*> ||
                  std::is_same_v<std::decay_t<T>, char*>) {
        lua_pushstring(L, value);
    } else {
        converter_t<T>::push(L, std::forward<T>(value));
    }
}

} // namespace detail

template <typename T> bool object::is() const {
    if (!valid()) {
        return false;
    }
    push();
    const bool accepted = detail::converter_t<T>::check(lua_state(), -1);
    lua_pop(lua_state(), 1);
    return accepted;
}

template <typename T> decltype(auto) object::as() const {
    if (!is<T>()) {
        throw error("the value is not of the requested type");
    }
    push();
    using Result = std::conditional_t<detail::is_usertype_v<detail::plain_t<T>>, detail::plain_t<T>, T>;
    Result value = detail::converter_t<T>::get(lua_state(), -1);
    lua_pop(lua_state(), 1);
    return value;
}

namespace detail {

// --- Callables ---------------------------------------------------------------------------------

template <typename... A> struct type_list { static constexpr std::size_t size = sizeof...(A); };

template <typename F> struct callable_traits : callable_traits<decltype(&F::operator())> {};
template <typename R, typename... A> struct callable_traits<R (*)(A...)> {
    using result = R;
    using args = type_list<A...>;
};
template <typename R, typename... A>
struct callable_traits<R (*)(A...) noexcept> : callable_traits<R (*)(A...)> {};
template <typename R, typename C, typename... A> struct callable_traits<R (C::*)(A...) const> {
    using result = R;
    using args = type_list<A...>;
};
template <typename R, typename C, typename... A>
struct callable_traits<R (C::*)(A...) const noexcept> : callable_traits<R (C::*)(A...) const> {};
template <typename R, typename C, typename... A> struct callable_traits<R (C::*)(A...)> {
    using result = R;
    using args = type_list<A...>;
};
template <typename R, typename C, typename... A>
struct callable_traits<R (C::*)(A...) noexcept> : callable_traits<R (C::*)(A...)> {};

template <typename P> constexpr int consumes_v = std::is_same_v<plain_t<P>, this_state> ? 0 : 1;
template <typename P> constexpr bool optional_argument_v = std::is_same_v<plain_t<P>, object>;

// One C++ callable with its parameter list, taking its arguments from stack index 1 on.
class overload_base {
public:
    virtual ~overload_base() = default;
    [[nodiscard]] virtual bool matches(lua_State* L, int count) const = 0;
    virtual int call(lua_State* L) = 0;
    [[nodiscard]] virtual std::string signature(lua_State* L) const = 0;
};

template <typename F, typename Args> class overload;

template <typename F, typename... A> class overload<F, type_list<A...>> final : public overload_base {
public:
    explicit overload(F callable) : m_callable(std::move(callable)) {}

    [[nodiscard]] bool matches([[maybe_unused]] lua_State* L, int count) const override {
        [[maybe_unused]] constexpr std::array<bool, sizeof...(A) + 1> optional{optional_argument_v<A>...,
                                                                               true};
        constexpr std::size_t total = (std::size_t{0} + ... + static_cast<std::size_t>(consumes_v<A>));
        if (count > static_cast<int>(total)) {
            return false;
        }
        // Missing trailing arguments are allowed only where any value (nil) is accepted.
        [[maybe_unused]] std::size_t lua_index = 0;
        [[maybe_unused]] std::size_t param = 0;
        bool ok = true;
        ((ok = ok && check_one<A>(L, count, lua_index, param, optional)), ...);
        return ok;
    }

    int call(lua_State* L) override { return invoke(L, std::index_sequence_for<A...>{}); }

    [[nodiscard]] std::string signature([[maybe_unused]] lua_State* L) const override {
        std::string text;
        ((append_name<A>(L, text)), ...);
        return "(" + text + ")";
    }

private:
    template <typename P>
    static bool check_one(lua_State* L, int count, std::size_t& lua_index, std::size_t& param,
                          const std::array<bool, sizeof...(A) + 1>& optional) {
        ++param;
        if constexpr (consumes_v<P> == 0) {
            return true;
        } else {
            const int index = static_cast<int>(++lua_index);
            if (index > count) {
                return optional[param - 1];
            }
            return converter_t<P>::check(L, index);
        }
    }

    template <typename P> static void append_name(lua_State* L, std::string& text) {
        if constexpr (consumes_v<P> != 0) {
            if (!text.empty()) {
                text += ", ";
            }
            if constexpr (is_usertype_v<plain_t<P>>) {
                text += usertype_stack<plain_t<P>>::name(L);
            } else {
                text += converter_t<P>::name();
            }
        }
    }

    template <typename P> static decltype(auto) argument(lua_State* L, int index) {
        if constexpr (consumes_v<P> == 0) {
            return this_state{L};
        } else {
            return converter_t<P>::get(L, index);
        }
    }

    template <std::size_t... I> int invoke(lua_State* L, std::index_sequence<I...>) {
        constexpr std::array<int, sizeof...(A) + 1> indices = [] {
            std::array<int, sizeof...(A) + 1> result{};
            constexpr std::array<int, sizeof...(A) + 1> consumed{consumes_v<A>..., 0};
            int next = 1;
            for (std::size_t i = 0; i < sizeof...(A); ++i) {
                result[i] = next;
                next += consumed[i];
            }
            return result;
        }();
        using R = decltype(std::invoke(m_callable, argument<A>(L, indices[I])...));
        if constexpr (std::is_void_v<R>) {
            std::invoke(m_callable, argument<A>(L, indices[I])...);
            return 0;
        } else {
            push_value(L, std::invoke(m_callable, argument<A>(L, indices[I])...));
            return 1;
        }
    }

    F m_callable;
};

// Member function pointers are called with the object as their first argument.
template <typename M> struct member_traits;
template <typename R, typename C, typename... A> struct member_traits<R (C::*)(A...) const> {
    using args = type_list<const C&, A...>;
};
template <typename R, typename C, typename... A> struct member_traits<R (C::*)(A...) const noexcept> {
    using args = type_list<const C&, A...>;
};
template <typename R, typename C, typename... A> struct member_traits<R (C::*)(A...)> {
    using args = type_list<C&, A...>;
};
template <typename R, typename C, typename... A> struct member_traits<R (C::*)(A...) noexcept> {
    using args = type_list<C&, A...>;
};

template <typename F> std::unique_ptr<overload_base> make_overload(F callable) {
    using D = std::decay_t<F>;
    if constexpr (std::is_member_function_pointer_v<D>) {
        return std::make_unique<overload<D, typename member_traits<D>::args>>(callable);
    } else {
        return std::make_unique<overload<D, typename callable_traits<D>::args>>(std::move(callable));
    }
}

// How a function set treats its arguments and a call that no overload accepts.
enum class call_kind {
    plain,          // arguments as given; no match raises an error
    drop_first,     // the first argument (a type table called as a constructor) is dropped
    unary,          // only the first argument is kept (Lua passes unary operands twice)
    false_fallback, // no match gives false instead of an error (equality with another type)
    binary,         // no match hands the operands to the second operand's own meta-function
};

inline int trampoline(lua_State* L);

// What function_set::call gives when the second operand's meta-function is to run instead.
constexpr int kDelegate = -2;

// The overloads of one function, tried in order; the first whose count and kinds match runs.
class function_set {
public:
    function_set(std::string name, call_kind kind, const char* event = nullptr)
        : m_name(std::move(name)), m_kind(kind), m_event(event) {}

    // The meta-method name of a binary operator's set.
    [[nodiscard]] const char* event() const noexcept { return m_event; }

    void add(std::unique_ptr<overload_base> overload) { m_overloads.push_back(std::move(overload)); }

    int call(lua_State* L) {
        if (m_kind == call_kind::drop_first && lua_gettop(L) > 0) {
            lua_remove(L, 1);
        } else if (m_kind == call_kind::unary && lua_gettop(L) > 1) {
            lua_settop(L, 1);
        }
        const int count = lua_gettop(L);
        for (const auto& overload : m_overloads) {
            if (overload->matches(L, count)) {
                return overload->call(L);
            }
        }
        if (m_kind == call_kind::false_fallback) {
            lua_pushboolean(L, 0);
            return 1;
        }
        if (m_kind == call_kind::binary && count == 2 && other_operand_defines(L)) {
            return kDelegate;
        }
        throw error(no_match_message(L, count));
    }

private:
    // Lua runs the first operand's meta-function, so Vec4 * Mat4 reaches Vec4's; when the second
    // operand's type has its own set for the event (not this one), that set gets its turn.
    bool other_operand_defines(lua_State* L) const {
        if (luaL_getmetafield(L, 2, m_event) == LUA_TNIL) {
            return false;
        }
        bool other = false;
        if (lua_tocfunction(L, -1) == &trampoline && lua_getupvalue(L, -1, 1) != nullptr) {
            other = *static_cast<function_set**>(lua_touserdata(L, -1)) != this;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return other;
    }

    [[nodiscard]] std::string no_match_message(lua_State* L, int count) const {
        std::string given;
        for (int i = 1; i <= count; ++i) {
            given += (i > 1 ? ", " : "") + type_name_of(L, i);
        }
        std::string message = "no overload of '" + m_name + "' takes the arguments (" + given + "); it takes";
        for (std::size_t i = 0; i < m_overloads.size(); ++i) {
            message += (i > 0 ? " or " : " ") + m_overloads[i]->signature(L);
        }
        return message;
    }

    std::string m_name;
    call_kind m_kind;
    const char* m_event;
    std::vector<std::unique_ptr<overload_base>> m_overloads;
};

constexpr std::size_t kMessageSize = 4096;

// Runs the function set of upvalue 1 and catches everything it throws; returns the result count,
// or -1 with the error text in `message`.
inline int call_function_set(lua_State* L, char* message) noexcept {
    try {
        auto* set = *static_cast<function_set**>(lua_touserdata(L, lua_upvalueindex(1)));
        if (set == nullptr) {
            throw error("this function is no longer available");
        }
        return set->call(L);
    } catch (const std::exception& e) {
        copy_message(message, kMessageSize, e.what());
    } catch (...) {
        copy_message(message, kMessageSize, "unknown C++ exception");
    }
    return -1;
}

// The C function of every bound callable. It owns nothing but a plain buffer, so raising the Lua
// error from here, or calling the other operand's meta-function, skips no destructor.
inline int trampoline(lua_State* L) {
    char message[kMessageSize];
    const int results = call_function_set(L, message);
    if (results >= 0) {
        return results;
    }
    if (results == kDelegate) {
        auto* set = *static_cast<function_set**>(lua_touserdata(L, lua_upvalueindex(1)));
        luaL_getmetafield(L, 2, set->event());
        lua_insert(L, 1);
        lua_call(L, 2, 1);
        return 1;
    }
    return raise(L, message);
}

constexpr const char* kFunctionSetName = "sol.function_set";

// Deletes the set of a collected closure; anything else it might be handed is left alone.
inline int function_set_gc(lua_State* L) {
    auto** set = static_cast<function_set**>(luaL_testudata(L, 1, kFunctionSetName));
    if (set != nullptr) {
        delete *set;
        *set = nullptr;
    }
    return 0;
}

// Pushes a C closure calling `set`, which the closure owns from now on.
inline void push_function_set(lua_State* L, std::unique_ptr<function_set> set) {
    auto** slot = static_cast<function_set**>(lua_newuserdatauv(L, sizeof(function_set*), 0));
    *slot = set.release();
    if (luaL_newmetatable(L, kFunctionSetName) != 0) {
        lua_pushcfunction(L, &function_set_gc);
        lua_setfield(L, -2, "__gc");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &trampoline, 1);
}

} // namespace detail

// An ordered set of callables for one function: the first that accepts the arguments runs.
template <typename... F> struct overload_set { std::tuple<F...> callables; };
template <typename... F> overload_set<std::decay_t<F>...> overload(F&&... callables) {
    return {std::tuple<std::decay_t<F>...>(std::forward<F>(callables)...)};
}

namespace detail {

template <typename F> void add_callables(function_set& set, F&& callable) {
    if constexpr (requires { std::decay_t<F>::callables; }) {
        std::apply([&set](auto&... each) { (set.add(make_overload(each)), ...); }, callable.callables);
    } else {
        set.add(make_overload(std::forward<F>(callable)));
    }
}

template <typename F>
void push_callable(lua_State* L, std::string name, F&& callable, call_kind kind = call_kind::plain,
                   const char* event = nullptr) {
    if constexpr (std::is_same_v<std::decay_t<F>, lua_CFunction>) {
        lua_pushcfunction(L, callable);
    } else {
        auto set = std::make_unique<function_set>(std::move(name), kind, event);
        add_callables(*set, std::forward<F>(callable));
        push_function_set(L, std::move(set));
    }
}

// Pushes a value of any supported kind; callables become functions.
template <typename V> void push_any(lua_State* L, std::string_view name, V&& value) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, lua_CFunction>) {
        lua_pushcfunction(L, value);
    } else if constexpr (std::is_base_of_v<reference, D>) {
        value.push(L);
    } else if constexpr (requires { D::callables; } ||
                         (std::is_class_v<D> && requires { &D::operator(); } && !is_std_function<D>::value)) {
        push_callable(L, std::string(name), std::forward<V>(value));
    } else {
        push_value(L, std::forward<V>(value));
    }
}

} // namespace detail

template <typename V> table& table::set(std::string_view key, V&& value) {
    lua_State* L = lua_state();
    push();
    lua_pushlstring(L, key.data(), key.size());
    detail::push_any(L, key, std::forward<V>(value));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return *this;
}

template <typename V> table& table::set(lua_Integer key, V&& value) {
    lua_State* L = lua_state();
    push();
    detail::push_any(L, std::to_string(key), std::forward<V>(value));
    lua_rawseti(L, -2, key);
    lua_pop(L, 1);
    return *this;
}

template <typename F> table& table::set_function(std::string_view key, F&& callable) {
    lua_State* L = lua_state();
    push();
    lua_pushlstring(L, key.data(), key.size());
    detail::push_callable(L, std::string(key), std::forward<F>(callable));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return *this;
}

template <typename T> T table::get(std::string_view key) const {
    lua_State* L = lua_state();
    push();
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    object value(L, -1);
    lua_pop(L, 2);
    return value.as<T>();
}

template <typename T> T table::get(lua_Integer key) const {
    lua_State* L = lua_state();
    push();
    lua_rawgeti(L, -1, key);
    object value(L, -1);
    lua_pop(L, 2);
    return value.as<T>();
}

inline std::size_t table::size() const {
    push();
    const std::size_t length = lua_rawlen(lua_state(), -1);
    lua_pop(lua_state(), 1);
    return length;
}

namespace detail {

// Runs the function below its `argc` arguments on top of the stack in a protected call with the
// traceback handler; collects the results or the error text and leaves the stack as before.
inline protected_function_result protected_call(lua_State* L, int argc) {
    const int function_index = lua_gettop(L) - argc;
    lua_pushcfunction(L, &traceback);
    lua_insert(L, function_index);
    const int handler = function_index;
    const int status = lua_pcall(L, argc, LUA_MULTRET, handler);
    if (status != LUA_OK) {
        std::string message = text_of(L, -1);
        lua_settop(L, handler - 1);
        return {false, std::move(message), {}};
    }
    std::vector<object> values;
    const int top = lua_gettop(L);
    for (int i = handler + 1; i <= top; ++i) {
        values.emplace_back(L, i);
    }
    lua_settop(L, handler - 1);
    return {true, {}, std::move(values)};
}

} // namespace detail

template <typename... Args> protected_function_result protected_function::operator()(Args&&... args) const {
    lua_State* L = lua_state();
    if (L == nullptr) {
        return {false, "no function", {}};
    }
    push();
    (detail::push_value(L, std::forward<Args>(args)), ...);
    return detail::protected_call(L, static_cast<int>(sizeof...(Args)));
}

// --- Usertypes ---------------------------------------------------------------------------------

namespace detail {

// __index of a usertype: methods (upvalue 1) first, then property getters (upvalue 2), which are
// called with the value; anything else reads nil.
inline int usertype_index(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TNIL) {
        return 1;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (lua_type(L, -1) == LUA_TNIL) {
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// __newindex of a usertype: property setters (upvalue 1) called with the value and the new value;
// a key without a setter raises an error.
inline int usertype_newindex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) == LUA_TNIL) {
        luaL_getmetafield(L, 1, "__name");
        lua_pushliteral(L, ": no writable field '");
        lua_pushvalue(L, 2);
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            lua_pushliteral(L, "?");
        }
        lua_pushliteral(L, "'");
        lua_concat(L, 4);
        return raise(L, lua_tostring(L, -1));
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

// __gc of a usertype: destroys the held value once. Scripts cannot reach it (the metatable is
// protected), but it checks its argument all the same, and takes the metatable away from the
// value it destroyed, so that a value brought back to life by another finalizer is no longer
// taken for a T.
template <typename T> int usertype_gc(lua_State* L) {
    if (!is_value_of<T>(L, 1)) {
        return 0;
    }
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    lua_pushnil(L);
    lua_setmetatable(L, 1);
    return 0;
}

inline const char* meta_name(meta_function function) {
    switch (function) {
    case meta_function::to_string:
        return "__tostring";
    case meta_function::unary_minus:
        return "__unm";
    case meta_function::addition:
        return "__add";
    case meta_function::subtraction:
        return "__sub";
    case meta_function::multiplication:
        return "__mul";
    case meta_function::division:
        return "__div";
    case meta_function::equal_to:
        break;
    }
    return "__eq";
}

} // namespace detail

// A C++ type registered on a state: values are full userdata holding a copy of T; the global
// table of the type's name holds its static functions and, once constructors are set, builds
// values when called. Without constructors the table cannot be called.
template <typename T> class usertype {
public:
    static_assert(alignof(T) <= alignof(detail::max_align_probe), "Lua cannot align this type");

    usertype(lua_State* L, std::string name) : m_L(L), m_name(std::move(name)) {
        lua_createtable(L, 0, 0);
        m_methods = table(L, -1);
        lua_createtable(L, 0, 0);
        m_getters = table(L, -1);
        lua_createtable(L, 0, 0);
        m_setters = table(L, -1);
        lua_createtable(L, 0, 0);
        m_type_table = table(L, -1);
        lua_pop(L, 4);

        lua_createtable(L, 0, 8);
        lua_pushlstring(L, m_name.data(), m_name.size());
        lua_setfield(L, -2, "__name");
        m_methods.push();
        m_getters.push();
        lua_pushcclosure(L, &detail::usertype_index, 2);
        lua_setfield(L, -2, "__index");
        m_setters.push();
        lua_pushcclosure(L, &detail::usertype_newindex, 1);
        lua_setfield(L, -2, "__newindex");
        if constexpr (!std::is_trivially_destructible_v<T>) {
            lua_pushcfunction(L, &detail::usertype_gc<T>);
            lua_setfield(L, -2, "__gc");
        }
        // Scripts see a public face of the metatable, carrying the type's name only: the real
        // one holds the finalizer and the accessors, which must be called by Lua alone and
        // with values of the type.
        lua_createtable(L, 0, 1);
        lua_pushlstring(L, m_name.data(), m_name.size());
        lua_setfield(L, -2, "__name");
        lua_setfield(L, -2, "__metatable");
        m_metatable = table(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, detail::key_of<T>());

        if constexpr (std::equality_comparable<T>) {
            meta(meta_function::equal_to, [](const T& a, const T& b) { return a == b; });
        }

        lua_pushglobaltable(L);
        lua_pushlstring(L, m_name.data(), m_name.size());
        m_type_table.push();
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    [[nodiscard]] const table& type_table() const noexcept { return m_type_table; }

    // Makes the type table callable: the callables (or an overload set) receive the arguments
    // after the table and return the new value.
    template <typename F> usertype& constructors(F&& callables) {
        lua_createtable(m_L, 0, 1);
        detail::push_callable(m_L, m_name, std::forward<F>(callables), detail::call_kind::drop_first);
        lua_setfield(m_L, -2, "__call");
        m_type_table.push();
        lua_insert(m_L, -2);
        lua_setmetatable(m_L, -2);
        lua_pop(m_L, 1);
        return *this;
    }

    // A meta-function; equality answers false for operands that no overload accepts.
    template <typename F> usertype& meta(meta_function function, F&& callables) {
        using detail::call_kind;
        const call_kind kind = function == meta_function::equal_to      ? call_kind::false_fallback
                               : function == meta_function::unary_minus ? call_kind::unary
                               : function == meta_function::to_string   ? call_kind::plain
                                                                        : call_kind::binary;
        m_metatable.push();
        detail::push_callable(m_L, m_name + "." + detail::meta_name(function), std::forward<F>(callables),
                              kind, detail::meta_name(function));
        lua_setfield(m_L, -2, detail::meta_name(function));
        lua_pop(m_L, 1);
        return *this;
    }

    // A method, called with the colon: the value is the first argument.
    template <typename F> usertype& method(std::string_view name, F&& callables) {
        return add_to(m_methods, ":", name, std::forward<F>(callables));
    }

    // A function of the type table, called with the dot.
    template <typename F> usertype& static_function(std::string_view name, F&& callables) {
        return add_to(m_type_table, ".", name, std::forward<F>(callables));
    }

    // Takes a meta-function away again, such as the equality registered from T's operator==.
    usertype& remove_meta(meta_function function) {
        m_metatable.push();
        lua_pushnil(m_L);
        lua_setfield(m_L, -2, detail::meta_name(function));
        lua_pop(m_L, 1);
        return *this;
    }

    // A field read and written with the dot, over a data member.
    template <typename M, typename C> usertype& property(std::string_view name, M C::*member) {
        return property(
            name, [member](const T& self) -> M { return self.*member; },
            [member](T& self, M value) { self.*member = std::move(value); });
    }

    // A field with its own getter (taking the value) and setter (taking the value and the new
    // value).
    template <typename G, typename S> usertype& property(std::string_view name, G&& getter, S&& setter) {
        add_to(m_getters, ".", name, std::forward<G>(getter));
        return add_to(m_setters, ".", name, std::forward<S>(setter));
    }

    // A read-only field.
    template <typename G> usertype& readonly_property(std::string_view name, G&& getter) {
        return add_to(m_getters, ".", name, std::forward<G>(getter));
    }

private:
    // Adds a function to one of the type's tables, named Type:name or Type.name in messages.
    template <typename F>
    usertype& add_to(const table& target, const char* separator, std::string_view name, F&& callables) {
        target.push();
        lua_pushlstring(m_L, name.data(), name.size());
        detail::push_callable(m_L, m_name + separator + std::string(name), std::forward<F>(callables));
        lua_rawset(m_L, -3);
        lua_pop(m_L, 1);
        return *this;
    }

    lua_State* m_L;
    std::string m_name;
    table m_methods;
    table m_getters;
    table m_setters;
    table m_type_table;
    table m_metatable;
};

// --- The state ---------------------------------------------------------------------------------

// A non-owning view of a Lua state with the operations of the binding layer.
class state_view {
public:
    explicit state_view(lua_State* L) noexcept : m_L(L) {}

    [[nodiscard]] lua_State* lua_state() const noexcept { return m_L; }
    operator lua_State*() const noexcept { return m_L; }

    void open_libraries() { luaL_openlibs(m_L); }

    [[nodiscard]] table globals() const {
        lua_pushglobaltable(m_L);
        table result(m_L, -1);
        lua_pop(m_L, 1);
        return result;
    }

    // A global of any kind: a value, a table or function reference, a callable or an overload set.
    template <typename V> void set(std::string_view name, V&& value) {
        globals().set(name, std::forward<V>(value));
    }
    template <typename F> void set_function(std::string_view name, F&& callable) {
        globals().set_function(name, std::forward<F>(callable));
    }
    // A global as T; throws sol::error when it is not one.
    template <typename T> [[nodiscard]] T get(std::string_view name) const { return globals().get<T>(name); }

    [[nodiscard]] table create_table() const {
        lua_createtable(m_L, 0, 0);
        table result(m_L, -1);
        lua_pop(m_L, 1);
        return result;
    }
    table create_named_table(std::string_view name) {
        table result = create_table();
        set(name, result);
        return result;
    }

    template <typename T> usertype<T> new_usertype(std::string name) {
        return usertype<T>(m_L, std::move(name));
    }

    // Loads a chunk from text named `chunk_name` (Lua's rules: "=" takes it verbatim, "@" as a
    // file name) and runs it protected with a traceback; results are kept in the result.
    protected_function_result safe_script(std::string_view code, const std::string& chunk_name,
                                          load_mode mode = load_mode::any) {
        const int status =
            luaL_loadbufferx(m_L, code.data(), code.size(), chunk_name.c_str(), detail::mode_text(mode));
        return run_loaded(status);
    }

    // Loads the file at `path` (Lua names the chunk after the path) and runs it the same way.
    protected_function_result safe_script_file(const std::string& path, load_mode mode = load_mode::any) {
        const int status = luaL_loadfilex(m_L, path.c_str(), detail::mode_text(mode));
        return run_loaded(status);
    }

private:
    protected_function_result run_loaded(int status) {
        if (status != LUA_OK) {
            std::string message = detail::text_of(m_L, -1);
            lua_pop(m_L, 1);
            return {false, std::move(message), {}};
        }
        return detail::protected_call(m_L, 0);
    }

    lua_State* m_L;
};

// An owning Lua state: created with an at-panic handler, closed on destruction. References made
// from it must be released before it is destroyed.
class state : public state_view {
public:
    explicit state(lua_CFunction at_panic = &detail::default_at_panic) : state_view(create(at_panic)) {}
    // The same over an allocator of the caller's (Lua's lua_Alloc contract; `user_data` is handed
    // to every call and must outlive the state), e.g. one that caps the state's memory.
    state(lua_CFunction at_panic, lua_Alloc allocator, void* user_data)
        : state_view(create(at_panic, allocator, user_data)) {}
    ~state() { lua_close(lua_state()); }
    state(const state&) = delete;
    state& operator=(const state&) = delete;

private:
    static lua_State* create(lua_CFunction at_panic, lua_Alloc allocator = nullptr,
                             void* user_data = nullptr) {
        lua_State* L = allocator == nullptr ? luaL_newstate() : lua_newstate(allocator, user_data);
        if (L == nullptr) {
            throw std::bad_alloc();
        }
        lua_atpanic(L, at_panic);
        return L;
    }
};

} // namespace sol
