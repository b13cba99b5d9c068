#pragma once
// NX Open C++ of the stand-in: the cutting-plane symbol of a lightweight section, as its
// builder gives it (settings fixtures set per section; not saved with the part).

#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/nxopen_views.h"

namespace NXOpen {
namespace Annotations {

// Tag 0, as the stand-in's builders.
class CuttingPlaneSymbolBuilder : public TaggedObject {
 public:
  enum ArrowDirectionType { ArrowDirectionTypeAwayFromPlane = 0, ArrowDirectionTypeTowardsPlane = 1 };
  CuttingPlaneSymbolBuilder(tag_t part, const std::string& section);
  bool DisplayCuttingPlaneSymbol();
  // Lettering (text size and font) and the arrowhead length.
  StyleBuilder* Style();
  NXString CuttingPlaneSymbolText();
  ArrowDirectionType ArrowDirection();
  bool UseTwoArrows();

 private:
  tag_t part_;
  std::string section_;
  StyleBuilder style_;
};

}  // namespace Annotations
}  // namespace NXOpen
