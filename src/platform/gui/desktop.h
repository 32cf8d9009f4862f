#pragma once

#include <QString>

#include "platform/base/screen.h"

namespace orvane::platform {

// Opens a URL in the default browser; on failure returns the reason.
QString open_url(const QString& url);
// Opens a folder in the file manager; failures are not reported.
void open_folder(const QString& path);

// The virtual screen (all monitors) and the primary screen's size.
Desktop current_desktop();

}  // namespace orvane::platform
