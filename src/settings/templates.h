#pragma once

#include <string>

#include "settings/local_time.h"

namespace orvane {

enum class DateTemplates {
    Folder,    // {YYYY} {MM} {DD} {YYYYMM} {YYYYMMDD}
    FileName,  // the folder set plus {HH} {MIN} {SS} {HHMMSS}
};

// Replaces every occurrence of each template in turn; each pass sees the
// text the previous passes produced.
std::string expand_date_templates(std::string text, const LocalTime& t, DateTemplates set);

void replace_all(std::string& text, const std::string& from, const std::string& to);

}  // namespace orvane
