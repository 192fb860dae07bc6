// Sets (or clears) an environment variable for the life of the object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class EnvOverride
{
public:
    // A null value unsets the variable, while "" sets it to empty.
    EnvOverride(const char* name, const char* value) : fName(name)
    {
        // Copied before the change, since setenv may invalidate the pointer getenv returned.
        if (const char* old = getenv(name))
            fOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride()
    {
        if (fOld)
            setenv(fName.c_str(), fOld->c_str(), 1);
        else
            unsetenv(fName.c_str());
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string fName;
    // Empty when the variable was not set before; the destructor then unsets it instead of writing
    // "" back.
    std::optional<std::string> fOld;
};
