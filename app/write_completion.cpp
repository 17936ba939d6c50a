#include "app/command_table.h"

#include <iostream>

// Writes the program's Bash completion, from the same table as --help, to standard output; the build
// runs it to make the file that is installed.
int main() {
    std::cout << BashCompletion();
    return std::cout ? 0 : 1;
}
