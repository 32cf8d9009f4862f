#include "settings/config.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <variant>
#include <algorithm>

#include "platform/base/error_text.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/base/temp_file.h"
#include "settings/constants.h"
#include "settings/templates.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

void write_string(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// Shortest text that reads back to the same double, laid out the way the
// record has always been written: fixed notation with ".0" for exponents
// -4..15, otherwise d.ddde±XX.
void write_real(std::string& out, double v) {
    if (!std::isfinite(v)) {  // JSON has no such values; null keeps the file readable
        out += "null";
        return;
    }
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    std::string sci(buf.data(), res.ptr);
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    size_t e = sci.find('e');
    int exp = std::stoi(sci.substr(e + 1));
    std::string digits = sci.substr(0, e);
    if (digits.size() > 1) digits.erase(1, 1);  // drop the point: "d.ddd" -> "dddd"

    if (negative) out += '-';
    if (exp >= -4 && exp < 16) {
        if (exp < 0) {
            out += "0.";
            out.append(size_t(-exp - 1), '0');
            out += digits;
        } else if (size_t(exp) + 1 >= digits.size()) {
            out += digits + std::string(size_t(exp) + 1 - digits.size(), '0') + ".0";
        } else {
            out.append(digits, 0, size_t(exp) + 1).append(".").append(digits, size_t(exp) + 1);
        }
        return;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out.append(".").append(digits, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += tail;
}

void write_value(std::string& out, const Config& v, int depth);

void write_newline_indent(std::string& out, int depth) {
    out += "\r\n";
    out.append(size_t(depth) * 2, ' ');
}

template <class Items, class WriteItem>
void write_container(std::string& out, const Items& items, char open, char close, int depth,
                     WriteItem write_item) {
    out += open;
    bool first = true;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!first) out += ',';
        first = false;
        write_newline_indent(out, depth + 1);
        write_item(it);
    }
    if (!first) write_newline_indent(out, depth);
    out += close;
}

void write_value(std::string& out, const Config& v, int depth) {
    switch (v.type()) {
    case Config::value_t::object:
        write_container(out, v, '{', '}', depth, [&](auto it) {
            write_string(out, it.key());
            out += ": ";
            write_value(out, it.value(), depth + 1);
        });
        break;
    case Config::value_t::array:
        write_container(out, v, '[', ']', depth, [&](auto it) { write_value(out, *it, depth + 1); });
        break;
    case Config::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
    case Config::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Config::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
    case Config::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
    case Config::value_t::number_float: write_real(out, v.get<double>()); break;
    default: out += "null"; break;
    }
}

// Limits past which a file is taken as unusable. Deeper nesting would
// exhaust the stack when the record is copied; and the keys of an ordered
// record are found by a linear search, so a file of a million keys would
// take many minutes to load. The program itself writes one flat object of
// some fifty keys, a few kilobytes; a file of hundreds of megabytes would
// keep the window from appearing for half a minute.
constexpr int MAX_DEPTH = 64;
constexpr size_t MAX_KEYS = 10'000;
constexpr uintmax_t MAX_BYTES = 1 << 20;

// Line and column (from 1) of the byte at `offset`, for telling the user
// where a hand edit went wrong.
std::string place_in_text(const std::string& bytes, size_t offset) {
    offset = std::min(offset, bytes.size());
    const size_t line = 1 + size_t(std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(offset), '\n'));
    const size_t line_start = bytes.rfind('\n', offset == 0 ? 0 : offset - 1);
    const size_t column = offset - (line_start == std::string::npos || offset == 0 ? 0 : line_start + 1) + 1;
    return std::to_string(line) + " 行目 " + std::to_string(column) + " 文字目";
}

// Walks the JSON text without building anything and stops at the first
// sign of an unusable record, saying what it is.
struct ShapeCheck {
    const std::string& bytes;
    int depth = 0;
    size_t keys = 0;
    std::string problem;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Config::number_integer_t) { return true; }
    bool number_unsigned(Config::number_unsigned_t) { return true; }
    bool number_float(Config::number_float_t, const Config::string_t&) { return true; }
    bool string(Config::string_t&) { return true; }
    bool binary(Config::binary_t&) { return true; }
    bool start_object(size_t) { return nest(); }
    bool end_object() { return --depth, true; }
    bool start_array(size_t) { return nest(); }
    bool end_array() { return --depth, true; }
    bool key(Config::string_t&) {
        if (++keys <= MAX_KEYS) return true;
        problem = "項目が多すぎます";
        return false;
    }
    bool parse_error(size_t offset, const std::string&, const nlohmann::detail::exception& e) {
        if (bytes.find_first_not_of(" \t\r\n") == std::string::npos)
            problem = "ファイルが空です";
        else if (std::string_view(e.what()).find("UTF-8") != std::string_view::npos)
            problem = "UTF-8 ではない文字があります（" + place_in_text(bytes, offset - 1) + "）";
        else
            problem = "JSON の書き方に誤りがあります（" + place_in_text(bytes, offset - 1) + "）";
        return false;
    }

    bool nest() {
        if (++depth <= MAX_DEPTH) return true;
        problem = "入れ子が深すぎます";
        return false;
    }
};

// The record in `bytes`, or why there is none.
std::variant<Config, std::string> parse_record(const std::string& bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return std::string("先頭に BOM があります");  // the parser would skip it silently
    ShapeCheck shape{bytes, 0, 0, {}};
    if (!Config::sax_parse(bytes, &shape)) return shape.problem;
    Config parsed = Config::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::string("JSON として読めません");
    if (!parsed.is_object()) return std::string("全体が { } で囲まれた設定の形ではありません");
    return parsed;
}

// The record at `path`, or why there is none.
std::variant<Config, std::string> read_record(const fs::path& path) {
    std::error_code ec;
    if (const uintmax_t size = fs::file_size(path, ec); !ec && size > MAX_BYTES)
        return "ファイルが大きすぎます（" + std::to_string(size / (1 << 20)) + " MB。設定は 1 MB までです）";
    std::string bytes;
    // A folder, a pipe or a failing disk under the name is unreadable like bad bytes.
    if ((ec = platform::read_regular_file(path, bytes))) return platform::error_text(ec);
    return parse_record(bytes);
}

fs::path backup_of(const fs::path& path) {
    fs::path backup = path;
    backup += ".bak";
    return backup;
}

}  // namespace

std::string serialize_config(const Config& cfg) {
    std::string out;
    write_value(out, cfg, 0);
    return out;
}

std::optional<Config> load_config(const fs::path& path, ConfigProblem* problem) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    std::variant<Config, std::string> read = read_record(path);
    if (Config* cfg = std::get_if<Config>(&read)) return std::move(*cfg);
    const fs::path backup = backup_of(path);
    ec = platform::copy_file_with_times(path, backup);
    if (problem) *problem = {std::get<std::string>(read), backup, ec};
    return std::nullopt;
}

std::string unreadable_settings_text(const ConfigProblem& problem) {
    const std::string head = "設定ファイルを読めませんでした（" + problem.reason + "）。";
    const std::string backup = platform::utf8_of(problem.backup.filename());
    if (problem.backup_error)
        return head + "元のファイルを " + backup + " に保存できませんでした（" +
               platform::error_text(problem.backup_error) + "）。";
    return head + "元のファイルは " + backup + " に保存しました。";
}

namespace {

// The file a chain of symbolic links ends at, so that a linked settings file
// is updated rather than replaced by a plain file.
fs::path link_target(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

}  // namespace

void save_config(const Config& cfg, const fs::path& link) {
    const fs::path path = link_target(link);
    const std::string name = "設定ファイル \"" + platform::utf8_of(path) + "\"";
    std::error_code ec;
    const fs::file_status previous = fs::status(path, ec);
    // A file the user made read-only is not replaced behind their back.
    if (fs::exists(previous) && (previous.permissions() & fs::perms::owner_write) == fs::perms::none)
        throw platform::FileError(std::make_error_code(std::errc::permission_denied),
                                  name + " は読み取り専用のため保存できません");
    // A link to a device or a folder: replacing it would put a file in their place.
    if (fs::exists(previous) && !fs::is_regular_file(previous))
        throw platform::FileError(std::make_error_code(std::errc::invalid_argument), name + " を保存できません");
    platform::TempFile tmp;
    ec = tmp.create(path.parent_path());
    if (!ec) ec = tmp.write(serialize_config(cfg));
    if (!ec) ec = tmp.finish();
    if (!ec && fs::exists(previous)) fs::permissions(tmp.path(), previous.permissions(), ec);
    if (!ec) ec = tmp.publish(path, platform::TempFile::Replace::existing);
    if (ec) throw platform::FileError(ec, name + " を保存できません");
}

std::string expand_path_placeholders(const std::string& path_str, const Clock& clock) {
    if (path_str.empty()) return path_str;
    return expand_date_templates(path_str, clock(), DateTemplates::Folder);
}

}  // namespace orvane
