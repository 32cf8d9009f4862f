#pragma once

#include <string>
#include <vector>

namespace orvane::platform {

// The program's arguments (without the program name) as UTF-8. On Windows
// they are read from the wide command line, since `argv` there holds the
// ANSI code page and loses Japanese file names.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Makes text written to the console show as UTF-8 (a Windows console starts
// in the OEM code page); output to files and pipes is unchanged either way.
void use_utf8_console();

}  // namespace orvane::platform
