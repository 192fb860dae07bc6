// Prints modifiers() as the program starts, before any window exists: the
// keyboard state that the settings-reset chord is read from.
#include <cstdio>

#include <InterfaceDefs.h>

int main()
{
    printf("0x%x\n", static_cast<unsigned>(modifiers()));
    return 0;
}
