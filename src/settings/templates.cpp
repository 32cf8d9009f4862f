/*
 * Fills date placeholders by plain text replacement. The time's fields become zero-padded strings,
 * are paired with the placeholders the chosen set allows, and replace_all runs once per pair over
 * the same text. A placeholder outside the set, such as {HH} in a folder template, stays as
 * written.
 */
#include "settings/templates.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace orvane {
namespace {

std::string digits(int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

}  // namespace

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not expanded
    // again. `from` must not be empty, since an empty string is found at every position.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string expand_date_templates(std::string text, const LocalTime& t, DateTemplates set) {
    const std::string yyyy = digits(t.year, 4), mm = digits(t.month, 2), dd = digits(t.day, 2);
    const std::string hh = digits(t.hour, 2), mi = digits(t.minute, 2), ss = digits(t.second, 2);
    std::vector<std::pair<std::string, std::string>> table;
    if (set == DateTemplates::Folder) {
        table = {{"{YYYY}", yyyy}, {"{MM}", mm}, {"{DD}", dd}, {"{YYYYMM}", yyyy + mm},
                 {"{YYYYMMDD}", yyyy + mm + dd}};
    } else {
        table = {{"{YYYY}", yyyy},         {"{MM}", mm},
                 {"{DD}", dd},             {"{HH}", hh},
                 {"{MIN}", mi},            {"{SS}", ss},
                 {"{YYYYMM}", yyyy + mm},  {"{YYYYMMDD}", yyyy + mm + dd},
                 {"{HHMMSS}", hh + mi + ss}};
    }
    // The braces are part of each key, so {YYYY} does not match inside {YYYYMM}.
    for (const auto& [from, to] : table) replace_all(text, from, to);
    return text;
}

}  // namespace orvane
