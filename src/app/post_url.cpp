/*
 * Builds the address to open after a job, adding the default text, encoded byte by byte, only
 * where the address holds intent/post and no text= yet.
 */
#include "app/post_url.h"

#include <cstdio>

#include "settings/config_values.h"
#include "settings/text.h"
#include "settings/keys.h"

namespace orvane {

std::string percent_encode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '-' || c == '~' || c == '/';
        if (keep) {
            out += char(c);
        } else {
            // Room for three characters and the terminator: a space becomes %20, and é, two bytes
            // in UTF-8, becomes %C3%A9.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::optional<std::string> build_post_url(const Config& cfg) {
    std::string base = string_or(cfg, key::POST_URL, "");
    // The default replaces only an empty setting; one that becomes empty in trim() yields no
    // address.
    if (base.empty()) base = defaults::POST_URL;
    base = trim(base);
    if (base.empty()) return std::nullopt;
    const std::string text = string_or(cfg, key::DEFAULT_TWEET, "");
    if (text.empty() || base.find("intent/post") == std::string::npos || base.find("text=") != std::string::npos)
        return base;
    return base + (base.find('?') != std::string::npos ? "&" : "?") + "text=" + percent_encode(text);
}

}  // namespace orvane
