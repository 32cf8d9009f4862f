#pragma once

#include <cstddef>
#include <filesystem>

namespace orvane::platform {

// A whole file mapped read-only into memory: the system pages in only what
// is read, so a 20 MB font collection costs no copy and no file reads.
class MappedFile {
public:
    // An empty view when `path` is not a non-empty regular file or cannot be mapped.
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace orvane::platform
