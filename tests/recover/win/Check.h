// A small self-checking harness for the Windows tests (no GoogleTest for mingw-w64): TEST
// registers a case, CHECK and CHECK_EQ print each failed check with its place and the current
// case context, and main prints "N checks, M failed".
#pragma once

#include <string>
#include <type_traits>

namespace wintest {

using TestFunction = void (*)();

struct Registrar {
    Registrar(const char* name, TestFunction function);
};

// Adds a line to failures reported while it lives, e.g. the row of a case table.
class Context {
public:
    explicit Context(std::string text);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

bool Check(bool ok, const char* file, int line, const std::string& what);
int RunAll();

std::string Narrow(const std::wstring& text);  // UTF-8, non-printable characters escaped

inline std::string Describe(const std::wstring& text) {
    return "\"" + Narrow(text) + "\"";
}
inline std::string Describe(const wchar_t* text) {
    return Describe(std::wstring(text));
}
inline std::string Describe(const std::string& text) {
    return "\"" + text + "\"";
}
inline std::string Describe(bool value) {
    return value ? "true" : "false";
}
template <class T>
std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, std::string> Describe(
    T value) {
    return std::is_signed<T>::value ? std::to_string(static_cast<long long>(value))
                                    : std::to_string(static_cast<unsigned long long>(value));
}

template <class A, class B>
bool CheckEqual(const A& actual, const B& expected, const char* file, int line, const char* what) {
    bool ok = actual == expected;
    if (ok) return Check(true, file, line, what);
    return Check(
        false, file, line,
        std::string(what) + ": got " + Describe(actual) + ", expected " + Describe(expected));
}

}  // namespace wintest

#define TEST(name)                                                   \
    static void name();                                              \
    static const ::wintest::Registrar name##Registrar(#name, &name); \
    static void name()

#define CHECK(condition) \
    ::wintest::Check(static_cast<bool>(condition), __FILE__, __LINE__, #condition)
#define CHECK_EQ(actual, expected) \
    ::wintest::CheckEqual((actual), (expected), __FILE__, __LINE__, #actual " == " #expected)
