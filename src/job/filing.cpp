#include "job/filing.h"

#include "platform/base/error_text.h"
#include "platform/base/paths.h"
#include "settings/behaviour_view.h"
#include "settings/config_values.h"
#include "settings/keys.h"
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

// The first free name from `wanted` on: wanted itself, then stem_1.ext, ...
struct FreeNames {
    fs::path dst_dir, wanted, src;
    unsigned n = 0;
    fs::path next(fs::path target) {
        while (is_collision(target, src)) target = numbered(dst_dir, wanted, ++n);
        return target;
    }
    fs::path after_taken() { return next(numbered(dst_dir, wanted, ++n)); }
};

// The copy is published under a free name only once it is complete and on
// the disk; the source is deleted after that. A failed delete leaves both
// and throws.
fs::path copy_then_delete(const fs::path& src, fs::path target, FreeNames& names, const FileMoveOps& ops) {
    platform::TempFile copy;
    std::error_code ec = copy.create(names.dst_dir);
    if (!ec) ec = ops.copy(src, copy);
    if (!ec) ec = copy.finish();
    // Most often the archive's disk is full: name where the copy was going.
    if (ec) throw platform::FileError(ec, "原本を \"" + utf8_of(names.dst_dir) + "\" にコピーできません");
    platform::copy_file_times(src, copy.path());  // times are a courtesy; the bytes are what count
    while ((ec = copy.publish(target, platform::TempFile::Replace::never)) == std::errc::file_exists)
        target = names.after_taken();
    if (ec) throw platform::FileError(ec, "原本をコピーできません \"" + utf8_of(target) + "\"");
    if ((ec = ops.remove(src))) throw platform::FileError(ec, "原本を削除できません \"" + utf8_of(src) + "\"");
    return target;
}

// A name made only of dots would name the folder itself or its parent, where
// the move would end as a hidden "..\_1"; an empty one names nothing.
std::optional<std::string> unusable_name(const std::string& name) {
    if (name.find_first_not_of('.') != std::string::npos) return std::nullopt;
    return "原本の新しい名前 \"" + name + "\" はファイル名に使えません（原本の名前の設定を確認してください）";
}

// Whatever kind of mark this job draws: the image stays where the settings
// look for it.
bool is_watermark_image(const Config& cfg, const fs::path& src) {
    const std::string wm = string_or(cfg, key::WATERMARK_PATH, "");
    std::error_code ec;
    return !wm.empty() && fs::equivalent(path_from_utf8(wm), src, ec);
}

}  // namespace

const FileMoveOps& real_file_ops() {
    static const FileMoveOps ops{platform::rename_no_replace,
                                 [](const fs::path& p) {
                                     std::error_code ec;
                                     fs::remove(p, ec);
                                     return ec;
                                 },
                                 platform::copy_content};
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
    std::error_code ec;
    fs::create_directories(dst_dir, ec);
    if (ec) throw platform::FileError(ec, "フォルダを作れません \"" + utf8_of(dst_dir) + "\"");
    FreeNames names{dst_dir, dst_dir / (target_name.empty() ? src.filename() : path_from_utf8(target_name)), src};
    fs::path target = names.next(names.wanted);
    // Someone else may take the name between the check and the move.
    while ((ec = ops.rename(src, target)) == std::errc::file_exists) target = names.after_taken();
    if (!ec) return target;
    if (ec == std::errc::cross_device_link) return copy_then_delete(src, target, names, ops);
    throw platform::FileError(ec, "原本を移動できません \"" + utf8_of(src) + "\"");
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

        if (const std::optional<std::string> why = unusable_name(new_name)) return FilingError{*why};
        std::error_code ec;
        const bool src_exists = fs::exists(src, ec);
        if (!src_exists)
            return FilingError{"原本が見つかりません（ほかの処理が移動または削除しました） \"" + utf8_of(src) + "\""};
        if (is_watermark_image(cfg, src)) return NotFiled{"原本は透かし画像として使われているため移動しません"};
        const bool same_folder = src_exists && fs::exists(dir, ec) &&
                                 platform::same_resolved_path(fs::canonical(fs::absolute(src).parent_path()),
                                                              fs::canonical(dir));
        if (!same_folder || new_name != utf8_of(src.filename())) return move_with_unique_name(src, dir, new_name, ops);
        return std::monostate{};
    } catch (const fs::filesystem_error& e) {  // the library's own text is English
        return FilingError{"原本の移動先を確認できません \"" + utf8_of(e.path1()) + "\": " +
                           platform::error_text(e.code())};
    } catch (const std::exception& e) {
        return FilingError{e.what()};
    }
}

}  // namespace orvane
