#pragma once

#include "dialogs/settings/place_on_sample.h"

namespace orvane {

class Prompts;

// The sample placement of the settings dialog as the placement dialog does
// it: no settings record (nothing is written, no remembered position), no
// way back to the crop dialog, and スキップ counts as OK.
PlaceOnSample sample_placer(Prompts& prompts);

}  // namespace orvane
