#pragma once
// Helpers of the JT structure that the PMI writers call: the default model view; node paths
// through dittos (addDittoPathLinks) are in jt/pmi/reference_paths.h.

#include "gco/block.h"
#include "jt/pmi/reference_paths.h"
#include "jt/pmi/model_views.h"  // default_view_he_id
