#include "dialogs/settings/settings_dialog.h"

namespace orvane {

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
    // The placement on a sample image joins here together with the placement dialog.
}

}  // namespace orvane
