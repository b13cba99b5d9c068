#pragma once
// NX Open C++ annotation classes that readers test an annotation against by kind. The
// stand-in wraps no object as one of them (its dimensions wrap as `Dimension`, its
// centrelines as `Centerline3d`) but a drafting object nxk_set_cutting_plane_symbol marks;
// a reader's test may still make wrappers of them.

#include "platform/nxopen/nxopen_annotations.h"

namespace NXOpen {
namespace Annotations {

#define NXK_ANNOTATION_KIND(name, base) \
  class name : public base {            \
   public:                              \
    explicit name(tag_t tag) : base(tag) {} \
  };

NXK_ANNOTATION_KIND(BaseHorizontalDimension, Dimension)
NXK_ANNOTATION_KIND(BaseAngularDimension, Dimension)
NXK_ANNOTATION_KIND(MinorAngularDimension, BaseAngularDimension)
NXK_ANNOTATION_KIND(PmiMinorAngularDimension, BaseAngularDimension)
NXK_ANNOTATION_KIND(MajorAngularDimension, BaseAngularDimension)
NXK_ANNOTATION_KIND(PmiMajorAngularDimension, BaseAngularDimension)
NXK_ANNOTATION_KIND(BaseHoleDimension, Dimension)
NXK_ANNOTATION_KIND(HoleDimension, BaseHoleDimension)
NXK_ANNOTATION_KIND(BasePerpendicularDimension, Dimension)
NXK_ANNOTATION_KIND(PerpendicularDimension, BasePerpendicularDimension)
NXK_ANNOTATION_KIND(PmiPerpendicularDimension, BasePerpendicularDimension)
NXK_ANNOTATION_KIND(BaseParallelDimension, Dimension)
NXK_ANNOTATION_KIND(ParallelDimension, BaseParallelDimension)
NXK_ANNOTATION_KIND(BaseArcLengthDimension, Dimension)
NXK_ANNOTATION_KIND(ArcLengthDimension, BaseArcLengthDimension)
NXK_ANNOTATION_KIND(BaseRadiusDimension, Dimension)
NXK_ANNOTATION_KIND(RadiusDimension, BaseRadiusDimension)
NXK_ANNOTATION_KIND(BaseDiameterDimension, Dimension)
NXK_ANNOTATION_KIND(DiameterDimension, BaseDiameterDimension)
NXK_ANNOTATION_KIND(BaseVerticalDimension, Dimension)
NXK_ANNOTATION_KIND(VerticalDimension, BaseVerticalDimension)
NXK_ANNOTATION_KIND(BaseConcentricCircleDimension, Dimension)
NXK_ANNOTATION_KIND(ConcentricCircleDimension, BaseConcentricCircleDimension)
NXK_ANNOTATION_KIND(BaseFoldedRadiusDimension, Dimension)
NXK_ANNOTATION_KIND(FoldedRadiusDimension, BaseFoldedRadiusDimension)
NXK_ANNOTATION_KIND(DatumReference, Annotation)
NXK_ANNOTATION_KIND(PmiUserDefined, Annotation)
NXK_ANNOTATION_KIND(BaseCenterMark, Annotation)
NXK_ANNOTATION_KIND(CenterMark, BaseCenterMark)
NXK_ANNOTATION_KIND(BaseCenterline3d, Annotation)
NXK_ANNOTATION_KIND(PmiCenterline3d, BaseCenterline3d)
NXK_ANNOTATION_KIND(CuttingPlaneSymbol, Annotation)
NXK_ANNOTATION_KIND(BoltCircleCenterline, Annotation)

#undef NXK_ANNOTATION_KIND

}  // namespace Annotations
}  // namespace NXOpen
