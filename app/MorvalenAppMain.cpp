// The executable's entry point; the program itself is morvalen_main.
#include "app/MorvalenApp.h"

int main(int argc, char** argv)
{
    return morvalen_main(argc, argv);
}
