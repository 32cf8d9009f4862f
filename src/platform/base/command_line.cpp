/*
 * Gives the arguments as UTF-8 without the program name and sets the console's output to UTF-8;
 * off Windows, argv's bytes pass through unchanged.
 */
#include "platform/base/command_line.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/base/paths.h"
#endif

namespace orvane::platform {

#ifdef _WIN32

std::vector<std::string> utf8_arguments(int, char**) {
    int count = 0;
    // One LocalFree releases the array together with its strings; when parsing fails it is null,
    // and the list stays empty.
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(utf8_of(std::filesystem::path(wide.get()[i])));
    return args;
}

void use_utf8_console() { SetConsoleOutputCP(CP_UTF8); }

#else

// With argc 0 the range starts at argv itself, so it is empty rather than reversed.
std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv + (argc > 0), argv + argc}; }

void use_utf8_console() {}

#endif

}  // namespace orvane::platform
