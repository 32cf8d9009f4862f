#include "dialogs/settings/settings_dialog.h"

#include <QLineEdit>

#include "platform/base/paths.h"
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
        _services.prompts.info(this, "情報",
                               "「なし」のときはプレビュー設定不要です\n種類を「画像」または「テキスト」にしてからお試しください");
        return;
    }
    if (v_wm_type == "image" && !_image_path_exists()) {
        _services.prompts.error(this, "エラー", "先にウォーターマーク画像を選択してください");
        return;
    }
    if (v_wm_type == "text" && _get_wm_text().empty()) {  // not trimmed, unlike OK
        _services.prompts.error(this, "エラー", "先にテキストを入力してください");
        return;
    }
    const QString sample = _services.prompts.open_file(this, "位置決めに使うサンプル画像を選択", SAMPLE_FILTERS, {});
    if (sample.isEmpty()) return;
    std::optional<SamplePlacement> placed;
    try {
        const std::optional<Image> watermark = get_watermark_source(_unsaved_watermark());
        if (!watermark) return;
        placed = _place_on_sample(this, platform::path_from_utf8(sample.toStdString()), *watermark, _sample_start());
    } catch (const std::exception& e) {
        _services.prompts.error(this, "エラー", QString::fromStdString(e.what()));
        return;
    }
    if (!placed) return;
    _take_placement(*placed);
    _services.prompts.info(this, "OK",
                           QString::fromStdString("プレビュー設定を保存しました\n位置 x=" + fixed_decimals(placed->x_ratio, 3) +
                                                  ", y=" + fixed_decimals(placed->y_ratio, 3) +
                                                  "\nサイズ=" + fixed_decimals(placed->size_pct, 1) +
                                                  "%, 不透明度=" + fixed_decimals(placed->opacity, 0) + "%"));
}

// The watermark as the fields describe it now, saved or not.
WatermarkSource SettingsDialog::_unsaved_watermark() const {
    Config record;
    record[key::WM_TYPE] = v_wm_type.toStdString();
    record[key::WATERMARK_PATH] = v_wm->text().toStdString();
    record[key::WM_TEXT] = _get_wm_text();
    record[key::WM_FONT_PATH] = v_wm_font->text().toStdString();
    record[key::WM_COLOR] = _wm_color;
    return read_watermark_source(record);
}

// The hidden placement state, with the rotation and flips the record held
// when the dialog opened.
SamplePlacement SettingsDialog::_sample_start() const {
    Config style_record = _initial_cfg;
    style_record[key::WM_COLOR] = _wm_color;
    style_record[key::OUTLINE_ENABLED] = _outline_enabled;
    style_record[key::OUTLINE_COLOR] = _outline_color;
    style_record[key::OUTLINE_WIDTH_PCT] = _outline_width;
    const Config ratios{{key::X_RATIO, _x_ratio}, {key::Y_RATIO, _y_ratio}};
    return {number_or_text_at(ratios, key::X_RATIO).value_or(defaults::PLACER_X_RATIO),
            number_or_text_at(ratios, key::Y_RATIO).value_or(defaults::PLACER_Y_RATIO), _size_pct, _opacity,
            read_style(style_record)};
}

// Ratios, size, opacity, tint and outline; never the rotation or the flips.
void SettingsDialog::_take_placement(const SamplePlacement& placed) {
    _x_ratio = placed.x_ratio;
    _y_ratio = placed.y_ratio;
    _size_pct = placed.size_pct;
    _opacity = placed.opacity;
    _position = std::string(position_label(Anchor::Custom));
    _wm_color = placed.style.color ? Config(*placed.style.color) : Config(nullptr);
    _outline_enabled = placed.style.outline_enabled;
    _outline_color = placed.style.outline_color;
    _outline_width = placed.style.outline_width_pct;
}

}  // namespace orvane
