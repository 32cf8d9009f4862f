/*
 * Checks the dialog's input on OK, saves the new settings record and closes the dialog. ok() runs
 * the steps in a fixed order: input checks for the chosen watermark kind, creation of the output
 * folder, building of the record, then the write to the store. A step that fails shows a message
 * and returns, which leaves the dialog open with the user's entries. merged_record() starts from
 * the record the dialog was opened with and leaves the placement and X copy keys to the two
 * helpers, which have rules of their own about what gets written.
 */
#include "dialogs/settings/settings_dialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include <filesystem>

#include "platform/base/error_text.h"
#include "platform/base/paths.h"
#include "settings/text.h"
#include "ui/color_swatch.h"
#include "settings/keys.h"
#include "settings/watermark_view.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// A key that is present wins whatever its value, so a stored null comes back as null and not as
// `fallback`.
Config stored_or(const Config& cfg, const char* key, Config fallback) {
    auto it = cfg.find(key);
    return it == cfg.end() ? fallback : *it;
}

// The placement keys of the record as they are, their defaults when missing;
// size, opacity and outline width as reals, the outline switch as a boolean.
void keep_placement_keys(Config& merged) {
    // Read before the first assignment below, so the numbers come from the record as it was
    // stored.
    const Placement read = read_placement(merged, PlacementReader::Settings);
    merged[key::POSITION] = stored_or(merged, key::POSITION, std::string(defaults::POSITION));
    merged[key::SIZE_PERCENT] = read.size_percent;
    merged[key::OPACITY] = read.opacity;
    merged[key::X_RATIO] = stored_or(merged, key::X_RATIO, defaults::PLACER_X_RATIO);
    merged[key::Y_RATIO] = stored_or(merged, key::Y_RATIO, defaults::PLACER_Y_RATIO);
    merged[key::WM_COLOR] = stored_or(merged, key::WM_COLOR, nullptr);
    merged[key::OUTLINE_ENABLED] = read.style.outline_enabled;
    merged[key::OUTLINE_COLOR] = stored_or(merged, key::OUTLINE_COLOR, std::string(defaults::OUTLINE_COLOR));
    merged[key::OUTLINE_WIDTH_PCT] = read.style.outline_width_pct;
}

// The X copy's keys appear once the user sets them, so that the record of
// someone who never does stays as it always was.
void keep_x_copy_keys(Config& merged, bool enabled, const std::string& background, bool png_transparent) {
    // Once the key exists it is written either way: unticking the box stores false instead of
    // leaving an old true behind.
    if (enabled || merged.contains(key::X_COPY_ENABLED)) merged[key::X_COPY_ENABLED] = enabled;
    // The same rule with a default: a value equal to the default adds no key, but does overwrite
    // one already there.
    if (background != defaults::X_COPY_BACKGROUND || merged.contains(key::X_COPY_BACKGROUND))
        merged[key::X_COPY_BACKGROUND] = background;
    if (png_transparent != defaults::X_COPY_PNG_TRANSPARENT || merged.contains(key::X_COPY_PNG_TRANSPARENT))
        merged[key::X_COPY_PNG_TRANSPARENT] = png_transparent;
}

}  // namespace

void SettingsDialog::ok() {
    // Only the chosen kind is checked. The other kind's field may be empty or stale, and
    // merged_record() still saves it.
    if (chosen_kind == "image" && !image_path_exists()) {
        services_.prompts.error(this, "エラー", "ウォーターマーク画像を選択してください");
        return;
    }
    if (chosen_kind == "text" && trim(entered_text()).empty()) {
        services_.prompts.error(this, "エラー", "ウォーターマークのテキストを入力してください");
        return;
    }
    // The record keeps this trimmed template with its placeholders; they are expanded only to
    // create the folder.
    const std::string output_template = trim(output_field->text().toStdString());
    // Comes before the write to the store, so a folder that can't be made leaves the stored record
    // untouched.
    if (!create_output_folder(output_template)) return;

    Config merged = merged_record(output_template);
    try {
        store_.replace(merged);
    } catch (const std::exception& e) {
        services_.prompts.error(this, "エラー", QString::fromStdString(e.what()));
        return;
    }
    // `result` is set only once the store has taken the record, so a failed write changes neither
    // it nor the dialog's state.
    result = std::move(merged);
    accept();
}

// Returns false after telling the user why, so the caller has only to stop.
bool SettingsDialog::create_output_folder(const std::string& folder_template) {
    const std::string folder = expand_path_placeholders(folder_template, services_.clock);
    if (folder.empty()) return true;  // the working folder, which exists
    std::error_code ec;
    // A folder that already exists is no error here: the call then returns false but leaves `ec`
    // clear, which is why `ec` is tested and not the return value.
    fs::create_directories(platform::path_from_utf8(folder), ec);
    if (!ec) return true;
    services_.prompts.error(this, "エラー", QString::fromStdString("フォルダを作れません \"" + folder + "\": " + platform::error_text(ec)));
    return false;
}

// The previous record with this dialog's keys laid over it; keys new to the
// record are appended in this order.
Config SettingsDialog::merged_record(const std::string& output_template) const {
    std::string pattern = trim(filing_pattern_field->text().toStdString());
    if (pattern.empty()) pattern = defaults::ORIGINAL_PATTERN;

    // Starting from a copy carries over the keys this dialog knows nothing about.
    Config merged = initial_cfg_;
    merged[key::WM_TYPE] = chosen_kind.toStdString();
    merged[key::WATERMARK_PATH] = image_path_field->text().toStdString();
    merged[key::WM_TEXT] = area_value(text_field, key::WM_TEXT);
    merged[key::WM_FONT_PATH] = font_field->text().toStdString();
    merged[key::OUTPUT_DIR] = output_template;
    // Must run before the sample placement is written, or it would read that back as if it were
    // the stored one.
    keep_placement_keys(merged);
    // Set only when there is a placement from the sample; without one the stored position and
    // ratios stay as kept above.
    if (sample_placed_) {
        merged[key::POSITION] = std::string(position_label(Anchor::Custom));
        write_placement(merged, *sample_placed_, PlacementKeys::AllButTurn);  // the sample placement keeps no turn
    }
    merged[key::PREVIEW_ON_DROP] = preview_check->isChecked();
    merged[key::CROP_ON_DROP] = crop_check->isChecked();
    merged[key::OPEN_URL_ON_DONE] = open_url_check->isChecked();
    merged[key::COPY_TO_CLIPBOARD] = clipboard_check->isChecked();
    merged[key::MOVE_ORIGINAL_ENABLED] = filing_check->isChecked();
    merged[key::ORIGINAL_DIR] = trim(filing_dir_field->text().toStdString());
    merged[key::ORIGINAL_FILENAME_PATTERN] = pattern;
    merged[key::POST_URL] = trim(post_url_field->text().toStdString());
    merged[key::DEFAULT_TWEET] = area_value(post_text_field, key::DEFAULT_TWEET);
    keep_x_copy_keys(merged, x_copy_check->isChecked(), x_background_swatch->color().toStdString(),
                     x_transparent_check->isChecked());
    return merged;
}

}  // namespace orvane
