#pragma once
// NX Open C++ of the stand-in: annotations. A custom symbol (a user-defined symbol, 25/10)
// is smashed by its builder into the lines of its strokes, in the symbol's part.

#include <vector>

#include "platform/nxopen/nxopen_booleans.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {
namespace Annotations {

// A user-defined symbol (25/10; fixture files).
class CustomSymbol : public DisplayableObject {
 public:
  explicit CustomSymbol(tag_t tag) : DisplayableObject(tag) {}
};

// Smashes the one custom symbol of its list: Commit makes a line (3) per drawn stroke, in
// stroke order, with the symbol's layer and colour, and gives them; the symbol stays. The
// strokes' rule: character k of n fills the cell [k L/n, (k+1) L/n] x [0, H] of the symbol's
// frame (length L, height H), a point (x, y) of the 0-127 grid at (k + x/127) L/n, y/127 H;
// the frame lies at the anchor, turned by the angle about Z. A point of status 0 draws from
// the point before it in its character, status 1 moves.
class SmashCustomSymbolBuilder : public Builder {
 public:
  explicit SmashCustomSymbolBuilder(tag_t part) : part_(part) {}
  SelectDisplayableObjectList* Symbol() { return &symbols_; }
  // True when the list holds exactly one alive custom symbol of the builder's part.
  bool Validate();

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "SmashCustomSymbolBuilder"; }

 private:
  tag_t part_;
  SelectDisplayableObjectList symbols_;
};

class CustomSymbolCollection {
 public:
  explicit CustomSymbolCollection(tag_t part) : part_(part) {}
  // A new smash builder (`existing` must be null: 990003 otherwise).
  SmashCustomSymbolBuilder* CreateSmashCustomSymbolBuilder(CustomSymbol* existing);

 private:
  tag_t part_;
};

class AnnotationManager {
 public:
  explicit AnnotationManager(tag_t part) : symbols_(part) {}
  CustomSymbolCollection* CustomSymbols() { return &symbols_; }

 private:
  CustomSymbolCollection symbols_;
};

}  // namespace Annotations
}  // namespace NXOpen
