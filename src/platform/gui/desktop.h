#pragma once

#include <QString>

#include <functional>

#include "platform/base/screen.h"

namespace orvane::platform {

// Why a URL could not be opened; empty when it was.
using UrlOpened = std::function<void(const QString& failure)>;
// Opens an http or https URL in the default browser and tells `done`, once,
// on the GUI thread: at once on Windows; elsewhere when the opener has ended,
// or after `grace_ms` while it still runs (it waits for a browser it started).
void open_url(const QString& url, UrlOpened done, int grace_ms = 3000);
// Opens a folder in the file manager; failures are not reported.
void open_folder(const QString& path);

// The virtual screen (all monitors) and the primary screen's size.
Desktop current_desktop();

}  // namespace orvane::platform
