/*
 * Lets the user place the watermark on a sample picture while editing the settings. It first
 * checks that the chosen kind has something to show, then builds the watermark from the unsaved
 * fields and hands it to the preview callback together with the hidden placement state. A
 * confirmed answer is written back into the dialog's members; nothing here writes to the settings
 * store.
 */
#include "dialogs/settings/settings_dialog.h"

#include <QLineEdit>

#include "ui/qt_text.h"
#include "settings/config_values.h"
#include "settings/keys.h"
#include "settings/text.h"
#include "watermark/source.h"

namespace orvane {
namespace {

const char* const SAMPLE_FILTERS = "画像 (*.png *.jpg *.jpeg *.webp *.bmp);;All (*.*)";

}  // namespace

void SettingsDialog::open_placer() {
    if (v_wm_type == "none") {
        services_.prompts.info(this, "情報",
                               "「なし」のときはプレビュー設定不要です\n種類を「画像」または「テキスト」にしてからお試しください");
        return;
    }
    // Checked before the sample is asked for, so the user does not pick a picture in vain.
    if (v_wm_type == "image" && !image_path_exists()) {
        services_.prompts.error(this, "エラー", "先にウォーターマーク画像を選択してください");
        return;
    }
    if (v_wm_type == "text" && get_wm_text().empty()) {  // not trimmed, unlike OK
        services_.prompts.error(this, "エラー", "先にテキストを入力してください");
        return;
    }
    const QString sample = services_.prompts.open_file(this, "位置決めに使うサンプル画像を選択", SAMPLE_FILTERS, {});
    if (sample.isEmpty()) return;
    std::optional<SamplePlacement> placed;
    // Covers both building the watermark and running the preview: an exception from either becomes
    // an error message, and the placement state stays as it was.
    try {
        const std::optional<Image> watermark = get_watermark_source(unsaved_watermark());
        if (!watermark) return;
        placed = place_on_sample_(this, path_of(sample), *watermark, sample_start());
    } catch (const std::exception& e) {
        services_.prompts.error(this, "エラー", QString::fromStdString(e.what()));
        return;
    }
    // A cancelled preview ends here, before any member changes.
    if (!placed) return;
    take_placement(*placed);
    services_.prompts.info(this, "OK",
                           QString::fromStdString("プレビュー設定を保存しました\n位置 x=" + fixed_decimals(placed->x_ratio, 3) +
                                                  ", y=" + fixed_decimals(placed->y_ratio, 3) +
                                                  "\nサイズ=" + fixed_decimals(placed->size_pct, 1) +
                                                  "%, 不透明度=" + fixed_decimals(placed->opacity, 0) + "%"));
}

// The watermark as the fields describe it now, saved or not.
WatermarkSource SettingsDialog::unsaved_watermark() const {
    // The fields are put into a small record under the settings keys, so that
    // read_watermark_source() interprets them as it would a stored one.
    Config record;
    record[key::WM_TYPE] = v_wm_type.toStdString();
    record[key::WATERMARK_PATH] = v_wm->text().toStdString();
    record[key::WM_TEXT] = get_wm_text();
    record[key::WM_FONT_PATH] = v_wm_font->text().toStdString();
    record[key::WM_COLOR] = wm_color_;
    return read_watermark_source(record);
}

// The hidden placement state, with the rotation and flips the record held
// when the dialog opened.
SamplePlacement SettingsDialog::sample_start() const {
    Config style_record = initial_cfg_;
    style_record[key::WM_COLOR] = wm_color_;
    style_record[key::OUTLINE_ENABLED] = outline_enabled_;
    style_record[key::OUTLINE_COLOR] = outline_color_;
    style_record[key::OUTLINE_WIDTH_PCT] = outline_width_;
    // The ratios go through a record because the reader looks values up by key; where it yields
    // none, the default ratio is used.
    const Config ratios{{key::X_RATIO, x_ratio_}, {key::Y_RATIO, y_ratio_}};
    return {number_or_text_at(ratios, key::X_RATIO).value_or(defaults::PLACER_X_RATIO),
            number_or_text_at(ratios, key::Y_RATIO).value_or(defaults::PLACER_Y_RATIO), size_pct_, opacity_,
            read_style(style_record)};
}

// Ratios, size, opacity, tint and outline; never the rotation or the flips.
void SettingsDialog::take_placement(const SamplePlacement& placed) {
    x_ratio_ = placed.x_ratio;
    y_ratio_ = placed.y_ratio;
    size_pct_ = placed.size_pct;
    opacity_ = placed.opacity;
    // The ratios now come from a free placement, so the position label must change to the custom
    // one along with them.
    position_ = std::string(position_label(Anchor::Custom));
    // No tint is kept as an explicit null, not as an empty colour.
    wm_color_ = placed.style.color ? Config(*placed.style.color) : Config(nullptr);
    outline_enabled_ = placed.style.outline_enabled;
    outline_color_ = placed.style.outline_color;
    outline_width_ = placed.style.outline_width_pct;
}

}  // namespace orvane
