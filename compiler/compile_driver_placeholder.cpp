// Stands in for the compile driver until it is built: says so and fails.
#include "compile_driver.hpp"

#include "output_channels.hpp"

int compile_driver_run(std::istream&, const std::string& file_name, bool, bool)
{
    con_print("Compiling is not built yet: %s was not compiled.\n", file_name.c_str());
    return 1;
}
