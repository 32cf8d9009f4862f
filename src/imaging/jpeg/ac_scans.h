#pragma once

#include "imaging/jpeg/scans_passed.h"
#include "imaging/jpeg/scan_split.h"
#include "imaging/jpeg/shared_coefficients.h"

namespace orvane::jpeg {

// Decodes a stream whose scans are all AC scans of one component each
// (scan_split.h's but `main`; an empty one has none), first scans and refinements, into
// `into`: the coefficients libjpeg's progressive decoder gives, in less time
// (one table look for most coefficients of a first scan, their value
// included). A refinement needs the scans it refines in `into` already.
// False for anything it does not expect, from another kind of scan to
// damaged data, extra bytes or a restart out of place, wherever libjpeg
// would warn: the caller then leaves the file to libjpeg.
// With `progress`, each scan says there how far it has got, and each
// refinement waits there, row by row, for the scans it refines (false when
// those stop short).
bool decode_ac_scans(const Pieces& stream, SharedCoefficients& into, ScansPassed* progress = nullptr);

}  // namespace orvane::jpeg
