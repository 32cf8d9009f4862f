/*
 * Turns an error code into the Japanese text shown to a user. On Windows a system code is first
 * looked up by its raw number. A code without a text there, and each code elsewhere, is reduced to
 * a portable condition and compared with one table. What neither step knows gets a text built from
 * its number and the library's message.
 */
#include "platform/base/error_text.h"

#include <array>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvane::platform {
namespace {

using std::errc;

// Searched from the top by error_text, where the first match wins. Two conditions may share one
// text, as the two for a file in use do.
constexpr std::array<std::pair<errc, const char*>, 21> TEXTS = {{
    {errc::no_such_file_or_directory, "ファイルまたはフォルダがありません"},
    {errc::permission_denied, "アクセスが拒否されました"},
    {errc::operation_not_permitted, "この操作は許可されていません"},
    {errc::no_space_on_device, "ディスクの空き容量が足りません"},
    {errc::file_too_large, "ファイルが大きすぎます"},
    {errc::filename_too_long, "名前が長すぎます"},
    {errc::too_many_symbolic_link_levels, "リンクが循環しているか、たどる段数が多すぎます"},
    {errc::read_only_file_system, "読み取り専用のドライブです"},
    {errc::file_exists, "同じ名前のファイルがすでにあります"},
    {errc::is_a_directory, "ファイルではなくフォルダです"},
    {errc::not_a_directory, "途中の名前がフォルダではありません"},
    {errc::directory_not_empty, "フォルダが空ではありません"},
    {errc::io_error, "ディスクの読み書きに失敗しました"},
    {errc::device_or_resource_busy, "ほかのプログラムが使用中です"},
    {errc::text_file_busy, "ほかのプログラムが使用中です"},
    {errc::cross_device_link, "別のドライブへは名前の変更で移せません"},
    {errc::too_many_files_open, "開いているファイルが多すぎます"},
    {errc::not_enough_memory, "メモリが足りません"},
    {errc::invalid_argument, "使えない名前か、通常のファイルではありません"},
    {errc::no_such_device, "ドライブがありません"},
    {errc::timed_out, "時間内に応答がありません"},
}};

#ifdef _WIN32
// Windows codes that the portable conditions above do not cover.
const char* windows_text(DWORD code) {
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "ほかのプログラムが使用中です";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "ディスクの空き容量が足りません";
    case ERROR_FILENAME_EXCED_RANGE: return "名前が長すぎます";
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return "使えない名前です";
    case ERROR_CANT_RESOLVE_FILENAME: return "リンクが循環しているか、たどる段数が多すぎます";
    case ERROR_WRITE_PROTECT: return "書き込み禁止のドライブです";
    case ERROR_NOT_READY: return "ドライブの準備ができていません";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "ファイルまたはフォルダがありません";
    case ERROR_ACCESS_DENIED: return "アクセスが拒否されました";
    default: return nullptr;
    }
}
#endif

}  // namespace

std::string error_text(std::error_code ec) {
#ifdef _WIN32
    // The numbers mean Windows errors only in the system category: 5 is ERROR_ACCESS_DENIED there,
    // but EIO in the generic one, which must reach the table instead.
    if (ec.category() == std::system_category())
        if (const char* text = windows_text(DWORD(ec.value()))) return text;
#endif
    // Maps a platform's own number to a generic condition where the library knows one, so that the
    // table needs no platform's numbers.
    const std::error_condition condition = ec.default_error_condition();
    for (const auto& [code, text] : TEXTS)
        if (condition == code) return text;
    // Also reached by a code of zero, since no entry stands for success.
    return "システムエラー " + std::to_string(ec.value()) + " (" + ec.message() + ")";
}

}  // namespace orvane::platform
