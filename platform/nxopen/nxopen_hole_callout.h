#pragma once
// NX Open C++ of the stand-in: the hole callout settings of a PMI hole dimension's style, as
// a property bag a fixture fills: per feature type of the callout, its parameters in order,
// each shown or not, with its prefixes, value text, suffixes and style (upper tolerance).

#include <memory>
#include <vector>

#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/nxopen_pmi.h"

namespace NXOpen {
namespace Annotations {

class HoleCalloutSettingsBuilder {
 public:
  enum Featuretype {
    FeaturetypeGeneralHole = 0,
    FeaturetypeDrillSizeHole = 1,
    FeaturetypeScrewClearanceHole = 2,
    FeaturetypeThreadedHole = 3,
    FeaturetypeSymbolicThread = 4,
    FeaturetypeNone = 5
  };
  enum Parametertype {
    ParametertypeDiameter = 0,
    ParametertypeDepth = 1,
    ParametertypeCounterBoreDiameter = 2,
    ParametertypeCounterBoreDepth = 3,
    ParametertypeCounterSinkDiameter = 4,
    ParametertypeCounterSinkAngle = 5,
    ParametertypeTaperAngle = 6,
    ParametertypeAngle = 7,
    ParametertypeScrewSize = 8,
    ParametertypeFit = 9,
    ParametertypeLineBreak = 10,
    ParametertypeThreadSize = 11,
    ParametertypeThreadDepth = 12,
    ParametertypePatternFeatureCount = 13,
    ParametertypeThreadAngle = 14,
    ParametertypeMinorDiameter = 15,
    ParametertypeMajorDiameter = 16,
    ParametertypeTapDrillDiameter = 17,
    ParametertypeCallout = 18,
    ParametertypeLength = 19,
    ParametertypeShaftSize = 20,
    ParametertypeNone = 40
  };
  // One parameter as a fixture gives it.
  struct Parameter {
    Parametertype type = ParametertypeNone;
    bool display = true;
    std::vector<NXString> prefixes;
    NXString value;
    std::vector<NXString> suffixes;
    double upper_tolerance = 0.0;
  };

  // The feature types of the callout, in order.
  std::vector<Featuretype> GetListOfFeatures() const {
    std::vector<Featuretype> out;
    for (const entry& e : features_) out.push_back(e.type);
    return out;
  }
  // The parameter types of a feature type (none for a type the callout lacks).
  std::vector<Parametertype> GetListOfParameters(Featuretype feature) const {
    std::vector<Parametertype> out;
    if (const entry* e = find(feature))
      for (const Parameter& p : e->parameters) out.push_back(p.type);
    return out;
  }
  // Parameter n (from 0) of a feature type; each throws 990008 for a parameter it lacks.
  bool GetNthParameterDisplay(Featuretype feature, int n) const { return at(feature, n).display; }
  std::vector<NXString> GetNthParameterPrefix(Featuretype feature, int n) const { return at(feature, n).prefixes; }
  NXString GetNthParameterValue(Featuretype feature, int n) const { return at(feature, n).value; }
  std::vector<NXString> GetNthParameterSuffix(Featuretype feature, int n) const { return at(feature, n).suffixes; }
  // Its style (owned by the settings).
  StyleBuilder* GetNthParameterStyle(Featuretype feature, int n) {
    const Parameter& p = at(feature, n);
    styles_.push_back(std::make_unique<StyleBuilder>(0, 0.0));
    styles_.back()->DimensionStyle()->SetUpperToleranceMetric(p.upper_tolerance);
    return styles_.back().get();
  }

  // Fixtures: a feature type and its parameters, after those added before.
  void AddFeature(Featuretype feature, std::vector<Parameter> parameters) {
    features_.push_back({feature, std::move(parameters)});
  }
  // Fixtures: parameter n of a feature type as given (throws as the asks do).
  const Parameter& NthParameter(Featuretype feature, int n) const { return at(feature, n); }

 private:
  struct entry {
    Featuretype type;
    std::vector<Parameter> parameters;
  };
  const entry* find(Featuretype feature) const {
    for (const entry& e : features_)
      if (e.type == feature) return &e;
    return nullptr;
  }
  const Parameter& at(Featuretype feature, int n) const {
    const entry* e = find(feature);
    if (!e || n < 0 || n >= static_cast<int>(e->parameters.size())) throw NXException(990008);
    return e->parameters[static_cast<size_t>(n)];
  }
  std::vector<entry> features_;
  std::vector<std::unique_ptr<StyleBuilder>> styles_;
};

}  // namespace Annotations
}  // namespace NXOpen
