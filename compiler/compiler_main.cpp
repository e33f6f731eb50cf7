#include "compiler_main.hpp"

#include <cstdio>

int compiler_main(int, char**)
{
    std::printf("Tarnis Pro Compiler\ncompiling is not built yet\n");
    return 1;
}
