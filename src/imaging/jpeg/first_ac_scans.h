#pragma once

#include "imaging/jpeg/scan_split.h"
#include "imaging/jpeg/shared_coefficients.h"

namespace orvane::jpeg {

// Decodes a stream whose scans are all first AC scans of one component each
// (scan_split.h's luma detail) into `into`: the coefficients libjpeg's
// progressive decoder gives, in a fraction of its time (one table look for
// most coefficients, their value included). False for anything it does not
// expect, from another kind of scan to damaged data, extra bytes or a
// restart out of place: the caller then leaves the file to libjpeg.
bool decode_first_ac_scans(const Pieces& stream, SharedCoefficients& into);

}  // namespace orvane::jpeg
