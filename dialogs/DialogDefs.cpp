/*
 * Loads a dialog's layout resource by name and unflattens it into the caller's message, left
 * untouched when none exists.
 */
#include "dialogs/DialogDefs.h"

#include <Message.h>
#include <Resources.h>

status_t load_layout(const char* name, BMessage* archive)
{
    BResources resources;
    size_t size = 0;
    const void* data = resources.LoadResource(kLayoutResourceType, name, &size);
    if (data == nullptr)
        return B_NAME_NOT_FOUND;
    return archive->Unflatten(static_cast<const char*>(data), static_cast<ssize_t>(size));
}
