// The executable's entry point; the program itself is morvalen_main.
#include "app/MorvalenApp.h"

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    const int status = morvalen_main(argc, argv);
    // Everything is saved by now. Loaders still decoding a picture that
    // nobody will see are not waited for, and nothing is torn down under
    // them: the process ends here.
    std::fflush(nullptr);
    _exit(status);
}
