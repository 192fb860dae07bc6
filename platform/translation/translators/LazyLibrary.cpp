/*
 * Opens the library once, even with several threads calling, then looks up functions.
 */
#include "LazyLibrary.h"

#include <dlfcn.h>

namespace BPrivate
{

void* LazyLibrary::Symbol(const char* name)
{
    std::call_once(fOpened, [this] { fHandle = dlopen(fName, RTLD_NOW | RTLD_LOCAL); });
    return fHandle != nullptr ? dlsym(fHandle, name) : nullptr;
}

} // namespace BPrivate
