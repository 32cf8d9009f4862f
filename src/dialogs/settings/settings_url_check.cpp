#include "dialogs/settings/settings_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include "dialogs/settings/url_probe.h"
#include "settings/text.h"

namespace orvane {
namespace {

// While the requests run: a wait cursor over every window and a line that
// says what is happening, both gone before any message box shows.
class CheckingSign {
public:
    explicit CheckingSign(QLabel* line) : line_(line) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        line_->setText("接続を確認しています…");
        line_->repaint();  // seen before the first request starts
    }
    ~CheckingSign() {
        line_->clear();
        QApplication::restoreOverrideCursor();
    }
    CheckingSign(const CheckingSign&) = delete;
    CheckingSign& operator=(const CheckingSign&) = delete;

private:
    QLabel* line_;
};

}  // namespace

void SettingsDialog::test_url() {
    const QString url = QString::fromStdString(trim(post_url_field->text().toStdString()));
    if (url.isEmpty()) {
        services_.prompts.error(this, "エラー", "URLが入力されていません");
        return;
    }
    if (!url.startsWith("http://") && !url.startsWith("https://")) {
        services_.prompts.error(this, "エラー", "URLは http:// または https:// で始めてください");
        return;
    }
    UrlProbe probe;
    {
        const CheckingSign sign(url_check_line);
        probe = check_url(QUrl(url), url_timeout_ms);
    }
    if (probe.reachable()) {
        services_.prompts.info(this, "接続OK", QString("URLは到達可能です (HTTP %1)\n%2").arg(QString::number(probe.status), url));
        return;
    }
    services_.prompts.warning(this, "接続失敗",
                              "URLに接続できませんでした\n" + url + "\n\n理由: " + probe.error +
                                  "\n\n※ ネット未接続でもブラウザで開くことは可能です。");
}

}  // namespace orvane
