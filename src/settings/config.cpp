#include "settings/config.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/base/file_io.h"
#include "platform/base/paths.h"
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

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<Config> parse_record(const std::string& bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return std::nullopt;  // the parser would skip it silently
    Config parsed = Config::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

void keep_backup(const fs::path& path) {
    fs::path backup = path;
    backup += ".bak";
    std::error_code ec;
    fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
    if (!ec) platform::copy_file_times(path, backup);
}

fs::path temp_sibling(const fs::path& path) {
    std::random_device rd;
    fs::path tmp = path;
    tmp += ".tmp" + std::to_string(rd() % 1000000);
    return tmp;
}

}  // namespace

std::string serialize_config(const Config& cfg) {
    std::string out;
    write_value(out, cfg, 0);
    return out;
}

std::optional<Config> load_config(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    std::optional<std::string> bytes = read_file(path);
    std::optional<Config> cfg = bytes ? parse_record(*bytes) : std::nullopt;
    if (!cfg) keep_backup(path);
    return cfg;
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
    const std::string text = serialize_config(cfg);
    const fs::path tmp = temp_sibling(path);
    std::error_code err = platform::write_new_file(tmp, text);
    if (!err) fs::rename(tmp, path, err);
    if (err) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw std::system_error(err, platform::utf8_of(path));
    }
}

std::string expand_path_placeholders(const std::string& path_str, const Clock& clock) {
    if (path_str.empty()) return path_str;
    return expand_date_templates(path_str, clock(), DateTemplates::Folder);
}

}  // namespace orvane
