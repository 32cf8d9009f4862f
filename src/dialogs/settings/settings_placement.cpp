/*
 * Runs the sample placement for the settings dialog: it checks the chosen kind, asks for a
 * picture, renders the watermark from the unsaved fields and opens the preview. A confirmed
 * placement is kept in sample_placed_, which then serves as the starting point of the next preview
 * and as the style source for the next watermark.
 */
#include "dialogs/settings/settings_dialog.h"

#include <QLineEdit>

#include "imaging/supported_files.h"
#include "ui/qt_text.h"
#include "settings/config_values.h"
#include "settings/keys.h"
#include "settings/text.h"
#include "watermark/source.h"

namespace orvane {
namespace {

const QString SAMPLE_FILTERS = QString("画像 (%1);;All (*.*)").arg(IMAGE_FILE_PATTERNS);

}  // namespace

void SettingsDialog::open_placer() {
    if (chosen_kind == "none") {
        services_.prompts.info(this, "情報",
                               "「なし」のときはプレビュー設定不要です\n種類を「画像」または「テキスト」にしてからお試しください");
        return;
    }
    if (chosen_kind == "image" && !image_path_exists()) {
        services_.prompts.error(this, "エラー", "先にウォーターマーク画像を選択してください");
        return;
    }
    if (chosen_kind == "text" && entered_text().empty()) {  // not trimmed, unlike OK
        services_.prompts.error(this, "エラー", "先にテキストを入力してください");
        return;
    }
    const QString sample = services_.prompts.open_file(this, "位置決めに使うサンプル画像を選択", SAMPLE_FILTERS, {});
    if (sample.isEmpty()) return;
    std::optional<Placement> placed;
    // An exception from building the watermark or from the preview is shown as an error, and the
    // earlier placement stays.
    try {
        const std::optional<Image> watermark = get_watermark_source(unsaved_watermark());
        if (!watermark) return;
        placed = place_on_sample_(this, path_of(sample), *watermark, sample_start());
    } catch (const std::exception& e) {
        services_.prompts.error(this, "エラー", QString::fromStdString(e.what()));
        return;
    }
    if (!placed) return;
    // Replaces the whole placement at once, and only after a confirmed preview.
    sample_placed_ = placed;
    services_.prompts.info(this, "OK",
                           QString::fromStdString("プレビュー設定を保存しました\n位置 x=" + fixed_decimals(placed->x_ratio, 3) +
                                                  ", y=" + fixed_decimals(placed->y_ratio, 3) +
                                                  "\nサイズ=" + fixed_decimals(placed->size_percent, 1) +
                                                  "%, 不透明度=" + fixed_decimals(placed->opacity, 0) + "%"));
}

// The watermark as the fields describe it now, saved or not.
WatermarkSource SettingsDialog::unsaved_watermark() const {
    Config record;
    record[key::WM_TYPE] = chosen_kind.toStdString();
    record[key::WATERMARK_PATH] = image_path_field->text().toStdString();
    record[key::WM_TEXT] = entered_text();
    record[key::WM_FONT_PATH] = font_field->text().toStdString();
    // The style comes from the last sample placement, so a tint chosen there already applies when
    // the watermark is built again.
    write_style(record, sample_start().style);
    return read_watermark_source(record);
}

// The last sample placement, or the record's placement as the dialog opened.
Placement SettingsDialog::sample_start() const {
    // The opening record is used until a first preview is confirmed; from then on the kept
    // placement wins.
    return sample_placed_.value_or(read_placement(initial_cfg_, PlacementReader::Settings));
}

}  // namespace orvane
