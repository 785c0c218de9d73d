#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "BrailleTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    ToolSetting setting;
    setting.errIsTerminal = isatty(STDERR_FILENO) == 1;
    return RunBrailleTool(args, std::cin, std::cout, std::cerr, setting);
}
