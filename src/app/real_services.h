#pragma once

#include "ui/services.h"

namespace orvane {

// The real desktop: Qt message boxes, the default browser, the system clipboard.
AppServices real_services();

}  // namespace orvane
