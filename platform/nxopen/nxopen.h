#pragma once
// NX Open C++ of the NX stand-in.

#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/nxopen_booleans.h"
#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/nxopen_features.h"
#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/nxopen_section_symbols.h"
#include "platform/nxopen/nxopen_views.h"
