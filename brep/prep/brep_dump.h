#pragma once
// The B-rep record listing (dump_gco_brep) lives beside the record in the GCO library.

#include "gco/records/bsolid.h"
