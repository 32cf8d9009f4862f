#include "job/filing.h"

#include "settings/behaviour_view.h"
#include "platform/base/paths.h"
#include "settings/templates.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using platform::path_from_utf8;
using platform::utf8_of;

bool is_collision(const fs::path& target, const fs::path& src) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) return true;
    // A case-only rename on a case-insensitive volume names the source itself.
    return fs::exists(src, ec) && fs::equivalent(src, target, ec);
}

fs::path numbered(const fs::path& dst_dir, const fs::path& target, unsigned i) {
    fs::path name = target.stem();
    name += "_";
    name += std::to_string(i);
    name += target.extension();
    return dst_dir / name;
}

// Copies to a target that must not exist yet, then deletes the source. A
// failed copy takes its partial file away, so the original stays the only
// one; a failed delete leaves both and throws.
void copy_then_delete(const fs::path& src, const fs::path& target, const FileMoveOps& ops) {
    if (std::error_code ec = ops.copy(src, target)) {
        if (ec != std::errc::file_exists) ops.remove(target);
        throw fs::filesystem_error("原本をコピーできません", src, target, ec);
    }
    if (std::error_code ec = ops.remove(src)) throw fs::filesystem_error("原本を削除できません", src, ec);
}

std::error_code copy_with_times(const fs::path& src, const fs::path& target) {
    std::error_code ec;
    fs::copy_file(src, target, fs::copy_options::none, ec);
    if (!ec) platform::copy_file_times(src, target);  // times are a courtesy; the bytes are what count
    return ec;
}

}  // namespace

const FileMoveOps& real_file_ops() {
    static const FileMoveOps ops{platform::rename_no_replace,
                                 [](const fs::path& p) {
                                     std::error_code ec;
                                     fs::remove(p, ec);
                                     return ec;
                                 },
                                 copy_with_times};
    return ops;
}

std::string expand_filename_placeholders(const std::string& pattern, const fs::path& src, const Clock& clock) {
    const std::string name = utf8_of(src.filename());
    if (pattern.empty()) return name;
    std::string ext = utf8_of(src.extension());
    if (!ext.empty()) ext.erase(0, 1);
    std::string text = pattern;
    replace_all(text, "{NAME}", utf8_of(src.stem()));
    replace_all(text, "{EXT}", ext);
    text = expand_date_templates(std::move(text), clock(), DateTemplates::FileName);
    for (char& c : text)
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
    return text;
}

fs::path move_with_unique_name(const fs::path& src, const fs::path& dst_dir, const std::string& target_name,
                               const FileMoveOps& ops) {
    fs::create_directories(dst_dir);
    const fs::path wanted = dst_dir / (target_name.empty() ? src.filename() : path_from_utf8(target_name));
    fs::path target = wanted;
    unsigned n = 0;
    auto skip_taken = [&] {
        while (is_collision(target, src)) target = numbered(dst_dir, wanted, ++n);
    };
    skip_taken();
    for (;;) {
        std::error_code ec = ops.rename(src, target);
        if (!ec) return target;
        if (ec == std::errc::cross_device_link) {
            copy_then_delete(src, target, ops);
            return target;
        }
        if (ec != std::errc::file_exists) throw fs::filesystem_error("原本を移動できません", src, target, ec);
        // Someone else took the name between the check and the move.
        target = numbered(dst_dir, wanted, ++n);
        skip_taken();
    }
}

MovedTo file_original(const Config& cfg, const fs::path& src, const Clock& clock, const FileMoveOps& ops) {
    try {
        const FilingSettings filing = read_filing_settings(cfg);
        if (!filing.enabled) return std::monostate{};
        const std::string dir_setting = trim(filing.dir);
        if (dir_setting.empty()) return std::monostate{};

        const fs::path dir = path_from_utf8(expand_path_placeholders(dir_setting, clock));
        const std::string& pattern = filing.pattern;
        const std::string new_name = expand_filename_placeholders(pattern, src, clock);

        std::error_code ec;
        const bool src_exists = fs::exists(src, ec);
        const bool same_folder = src_exists && fs::exists(dir, ec) &&
                                 platform::same_resolved_path(fs::canonical(fs::absolute(src).parent_path()),
                                                              fs::canonical(dir));
        if (src_exists && (!same_folder || new_name != utf8_of(src.filename())))
            return move_with_unique_name(src, dir, new_name, ops);
        return std::monostate{};
    } catch (const std::exception& e) {
        return FilingError{e.what()};
    }
}

}  // namespace orvane
