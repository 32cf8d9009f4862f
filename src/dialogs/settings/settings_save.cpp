#include "dialogs/settings/settings_dialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include <filesystem>
#include <system_error>

#include "platform/base/paths.h"
#include "settings/constants.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace orvane {

void SettingsDialog::ok() {
    if (v_wm_type == "image" && !_image_path_exists()) {
        services_.prompts.error(this, "エラー", "ウォーターマーク画像を選択してください");
        return;
    }
    if (v_wm_type == "text" && trim(_get_wm_text()).empty()) {
        services_.prompts.error(this, "エラー", "ウォーターマークのテキストを入力してください");
        return;
    }
    const std::string output_template = trim(v_out->text().toStdString());
    if (!_create_output_folder(output_template)) return;

    Config merged = _merged_record(output_template);
    try {
        save_config(merged, services_.config_path);
    } catch (const std::exception& e) {
        services_.prompts.error(this, "エラー", QString::fromStdString(e.what()));
        return;
    }
    result = std::move(merged);
    accept();
}

bool SettingsDialog::_create_output_folder(const std::string& folder_template) {
    const std::string folder = expand_path_placeholders(folder_template, services_.clock);
    if (folder.empty()) return true;  // the working folder, which exists
    std::error_code ec;
    fs::create_directories(platform::path_from_utf8(folder), ec);
    if (!ec) return true;
    services_.prompts.error(this, "エラー", QString::fromStdString(std::system_error(ec, folder).what()));
    return false;
}

// The previous record with this dialog's keys laid over it; keys new to the
// record are appended in this order.
Config SettingsDialog::_merged_record(const std::string& output_template) const {
    std::string pattern = trim(v_orig_pattern->text().toStdString());
    if (pattern.empty()) pattern = DEFAULT_ORIGINAL_PATTERN;

    Config merged = _initial_cfg;
    merged["wm_type"] = v_wm_type.toStdString();
    merged["watermark_path"] = v_wm->text().toStdString();
    merged["wm_text"] = _get_wm_text();
    merged["wm_font_path"] = v_wm_font->text().toStdString();
    merged["output_dir"] = output_template;
    merged["position"] = _position;
    merged["size_percent"] = _size_pct;
    merged["opacity"] = _opacity;
    merged["x_ratio"] = _x_ratio;
    merged["y_ratio"] = _y_ratio;
    merged["wm_color"] = _wm_color;
    merged["outline_enabled"] = _outline_enabled;
    merged["outline_color"] = _outline_color;
    merged["outline_width_pct"] = _outline_width;
    merged["preview_on_drop"] = v_preview->isChecked();
    merged["crop_on_drop"] = v_crop->isChecked();
    merged["open_url_on_done"] = v_open_url->isChecked();
    merged["copy_to_clipboard"] = v_copy_clip->isChecked();
    merged["move_original_enabled"] = v_move_orig->isChecked();
    merged["original_dir"] = trim(v_orig_dir->text().toStdString());
    merged["original_filename_pattern"] = pattern;
    merged["post_url"] = trim(v_url->text().toStdString());
    merged["default_tweet"] = _get_tweet_text();
    return merged;
}

}  // namespace orvane
