#pragma once
// The User Function interface of the NX stand-in.

#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_attributes.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_legacy.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_sketch.h"
#include "platform/nxopen/uf_types.h"
#include "platform/nxopen/uf_views.h"
