#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace orvane::platform {

// What went wrong, in Japanese, for the failures a user can meet with files
// (no space, no permission, a name too long, a link loop, a locked file...);
// others fall back to the system's own wording with its number.
std::string error_text(std::error_code ec);

// A failure of a file operation that keeps its code for callers that tell
// failures apart (a taken name, another volume) and reads, in Japanese,
// "{what}: {reason}".
class FileError : public std::system_error {
public:
    FileError(std::error_code ec, const std::string& what)
        : std::system_error(ec), text_(what + ": " + error_text(ec)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace orvane::platform
