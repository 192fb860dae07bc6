// A shared library that is opened the first time one of its functions is
// called, not when the program starts: loading the decoders of the rarer
// formats (and the libraries they pull in) would delay every start-up,
// though most files never need them.
//
// A format's file defines the library's functions that its translator
// calls, each forwarding to the library's own; the translator calls them by
// their usual names. The program is not linked with the library, so these
// definitions are the only ones it sees.
#pragma once

#include <mutex>

namespace BPrivate
{

class LazyLibrary
{
public:
    explicit LazyLibrary(const char* soname) : fName(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The library's function of that name, opening the library on the
    // first call; null when the library or the function cannot be found.
    // Any thread.
    void* Symbol(const char* name);

private:
    const char* fName;
    std::once_flag fOpened;
    void* fHandle = nullptr;
};

// Calls the library's function `name`, which has the type of Stub (the
// forwarding definition itself), or gives fallback when it is missing.
template <auto Stub, typename R, typename... Args>
R call_library(LazyLibrary& library, const char* name, R fallback, Args... args)
{
    static const auto real = reinterpret_cast<decltype(Stub)>(library.Symbol(name));
    if (real == nullptr)
        return fallback;
    return real(args...);
}

template <auto Stub, typename... Args>
void call_library_void(LazyLibrary& library, const char* name, Args... args)
{
    static const auto real = reinterpret_cast<decltype(Stub)>(library.Symbol(name));
    if (real != nullptr)
        real(args...);
}

} // namespace BPrivate
