/*
 * Assembles the text lines of a hole callout by walking NX's callout settings feature by feature
 * and parameter by parameter. get_pmi_hole_callout_data makes a builder for the dimension, looks
 * for the hole feature among its associated objects, and hands the callout settings of the
 * builder's style to get_hole_callout_text. That function wraps assemble, which first reads the
 * hole package for depth formulas, thread size and depth limit and then uses them while writing
 * the lines. Both kinds of builder are made only to read and have to be destroyed again, one by a
 * guard and one after the catch blocks.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_hole_callout.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "platform/nxopen/nxopen_features.h"
#include "platform/nxopen/nxopen_pmi_dimensions.h"
#include "platform/nxopen/uf.h"

namespace {

using Settings = NXOpen::Annotations::HoleCalloutSettingsBuilder;

// Used for the log only; a number outside the table is shown as digits. The order of the names has
// to follow the numeric values of the NX enumeration.
std::string feature_type_name(int t) {
  static const char* const kNames[] = {"FeaturetypeGeneralHole",        "FeaturetypeDrillSizeHole",
                                       "FeaturetypeScrewClearanceHole", "FeaturetypeThreadedHole",
                                       "FeaturetypeSymbolicThread",     "FeaturetypeNone"};
  return t >= 0 && t <= 5 ? kNames[t] : std::to_string(t);
}

std::string parameter_type_name(int t) {
  static const char* const kNames[] = {
      "ParametertypeDiameter",          "ParametertypeDepth",           "ParametertypeCounterBoreDiameter",
      "ParametertypeCounterBoreDepth",  "ParametertypeCounterSinkDiameter", "ParametertypeCounterSinkAngle",
      "ParametertypeTaperAngle",        "ParametertypeAngle",           "ParametertypeScrewSize",
      "ParametertypeFit",               "ParametertypeLineBreak",       "ParametertypeThreadSize",
      "ParametertypeThreadDepth",       "ParametertypePatternFeatureCount", "ParametertypeAngle",
      "ParametertypeMinorDiameter",     "ParametertypeMajorDiameter",   "ParametertypeTapDrillDiameter",
      "ParametertypeCallout",           "ParametertypeLength",          "ParametertypeShaftSize"};
  if (t >= 0 && t <= 20) return kNames[t];
  // The value 40 lies apart from the run 0 to 20, so it is tested by itself instead of padding the
  // table.
  return t == 40 ? "ParametertypeNone" : std::to_string(t);
}

// Parallel arrays: texts[i] is the right-hand side of an equation and values[i] its value.
// add_formula_values_to_array appends to both together, and the lookups rely on their equal
// length.
struct formula_table {
  std::vector<std::string> texts;
  std::vector<double> values;
  // The formula's value, truncated, in place of a text equal to a formula; else the text.
  std::string substitute(const std::string& text) const {
    // The first equal text wins, and the comparison is exact, spaces included. With "p1*2" stored
    // at 12.7, the text "p1*2" becomes "12", while "p1 * 2" is returned unchanged.
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == text) return std::to_string(static_cast<int>(values[i]));
    return text;
  }
  bool has(const std::string& text) const {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
};

// Takes only expressions of type "Number" whose equation has a '='. A null expression adds
// nothing, so callers can pass a builder's result directly.
void formula_step(NXOpen::Expression* e, formula_table* f) {
  if (!e || e->Type().Text() != "Number") return;
  const double value = e->Value();
  const NXOpen::NXString eq = e->Equation();
  if (util_str_find(eq.GetUTF8Text(), "=") >= 0) add_formula_values_to_array(eq.GetUTF8Text(), value, &f->texts, &f->values);
}

int depth_limit_step(NXOpen::Features::HolePackageBuilder* b) {
  const int option = b->HoleDepthLimitOption();
  progress_debug("INFO : Hole Depth Limit Option = %d\n", option);
  return option;
}

// Appends to `out` as it goes and lets NX exceptions through, so the caller must pass a scratch
// list and publish it only after a normal return.
void assemble(Settings* settings, tag_t hole, std::vector<std::string>* out) {
  std::string through, thread_size;
  formula_table formulas;
  // A feature that is no hole package has no package to read.
  auto* package = hole ? dynamic_cast<NXOpen::Features::HolePackage*>(NXOpen::NXObjectManager::Get(hole)) : nullptr;
  if (package) {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    // Caught in get_hole_callout_text, which reports it and leaves its outputs alone.
    if (!display) throw NXOpen::NXException(NXK_ERR_NO_PART);
    NXOpen::Features::HolePackageBuilder* b = display->Features()->CreateHolePackageBuilder(package);
    // Ends the package builder when the block is left, also when one of the NX calls below throws.
    // Nothing is committed.
    struct destroy_at_end {
      NXOpen::Features::HolePackageBuilder* b;
      ~destroy_at_end() { b->Destroy(); }
    } guard{b};
    // -1 means not asked: hole types without a case below read no depth limit and so never get the
    // through-body text.
    int option = -1;
    switch (b->Type()) {
      case NXOpen::Features::HolePackageBuilder::TypesGeneralHole:
        option = depth_limit_step(b);
        break;
      case NXOpen::Features::HolePackageBuilder::TypesDrillSizeHole:
        formula_step(b->DrillSizeHoleDepth(), &formulas);
        option = depth_limit_step(b);
        break;
      case NXOpen::Features::HolePackageBuilder::TypesThreadedHole:
        formula_step(b->ThreadedHoleDepth(), &formulas);
        formula_step(b->ThreadDepth(), &formulas);
        option = depth_limit_step(b);
        thread_size = b->ThreadSize().GetUTF8Text();
        break;
      default:
        break;
    }
    if (option == NXOpen::Features::HolePackageBuilder::HoleDepthLimitOptionsThroughBody) through = " THRU";
  }

  const std::vector<Settings::Featuretype> features = settings->GetListOfFeatures();
  const int n = static_cast<int>(features.size());
  for (int fi = 0; fi < n; ++fi) {
    const Settings::Featuretype ft = features[static_cast<size_t>(fi)];
    progress_debug("INFO : Feature (%d of %d) Type '%s'\n", fi, n, feature_type_name(ft).c_str());
    const std::vector<Settings::Parametertype> params = settings->GetListOfParameters(ft);
    if (params.empty()) continue;
    const int m = static_cast<int>(params.size());
    std::string line;
    // The index goes back to NX in the getters below, so it must count hidden parameters and line
    // breaks too; filtering the list first would shift it.
    for (int pi = 0; pi < m; ++pi) {
      const int type = params[static_cast<size_t>(pi)];
      progress_debug("INFO :   Parameter (%d of %d) Type '%s'\n", pi, m, parameter_type_name(type).c_str());
      if (type == Settings::ParametertypeLineBreak) {
        // Two breaks in a row, or a break at the start, produce no empty line.
        if (!line.empty()) out->push_back(line), line.clear();
        continue;
      }
      if (!settings->GetNthParameterDisplay(ft, pi)) continue;
      // With "p1+5" in the formula table at 12.7, a depth whose value is "p1+5" adds " THRU12",
      // and one whose value is "12.7" adds only " THRU". If the hole goes through the body,
      // another " THRU" follows the suffixes and the tolerance.
      const bool depth = type == Settings::ParametertypeDepth;
      const std::vector<NXOpen::NXString> prefixes = settings->GetNthParameterPrefix(ft, pi);
      for (size_t k = 0; k < prefixes.size(); ++k) {
        progress_debug("INFO :     Prefix %d str '%s'\n", static_cast<int>(k), prefixes[k].GetUTF8Text());
        if (!prefixes[k].Text().empty()) line += formulas.substitute(prefixes[k].Text());
      }
      const std::string value = settings->GetNthParameterValue(ft, pi).Text();
      if (depth) line += " THRU";
      // Tested before the depth rule, so a thread size is written as it stands and never looked up
      // among the formulas.
      if (type == Settings::ParametertypeThreadSize)
        line += thread_size.empty() ? value : thread_size;
      else if (!depth || formulas.has(value))
        line += formulas.substitute(value);
      progress_debug("INFO :       ParamStr '%s'\n", value.c_str());
      const std::vector<NXOpen::NXString> suffixes = settings->GetNthParameterSuffix(ft, pi);
      for (size_t k = 0; k < suffixes.size(); ++k) {
        progress_debug("INFO :         Suffix %d str '%s'\n", static_cast<int>(k), suffixes[k].GetUTF8Text());
        if (!suffixes[k].Text().empty()) line += formulas.substitute(suffixes[k].Text());
      }
      const double tol = settings->GetNthParameterStyle(ft, pi)->DimensionStyle()->UpperToleranceMetric();
      if (tol > 0) {
        // The stream's default format gives up to six significant digits without trailing zeros:
        // 0.050 is written as " <$t>0.05".
        std::ostringstream s;
        s << tol;
        line += " <$t>" + s.str();
      }
      if (depth) line += through;
    }
    // Text left after the last parameter ends here, so a line never runs on into the next feature.
    if (!line.empty()) out->push_back(line);
  }
}

}  // namespace

// The loop does not stop at a match, which is why the last hole feature wins.
tag_t find_callout_hole_feature(const std::vector<tag_t>& objects) {
  tag_t hole = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const tag_t t = objects[i];
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    progress_debug("INFO : Obj %d, Tag %d, Type %d %d\n", static_cast<int>(i), static_cast<int>(t), type, subtype);
    if (type != UF_feature_type) continue;
    // Reset for each object, because the results of the two calls are not looked at: a pointer
    // still null afterwards tells that nothing was given.
    char* ftype = nullptr;
    char* fname = nullptr;
    UF_MODL_ask_feat_type(t, &ftype);
    UF_MODL_ask_feat_name(t, &fname);
    // Both strings are needed; a feature with only one of them is passed over, even if that one
    // contains "HOLE".
    if (ftype && fname) {
      progress_debug("INFO : Feature Type '%s', name '%s'\n", ftype, fname);
      if (util_str_find(fname, "HOLE") >= 0 || util_str_find(ftype, "HOLE") >= 0) hole = t;
    }
    // NX allocates these strings, so they are released with UF_free for each object, whether it
    // matched or not.
    if (ftype) UF_free(ftype);
    if (fname) UF_free(fname);
  }
  return hole;
}

// Splits at the first '='. "depth=p1*2" stores "p1*2", while "p3=25.4" and "p3=" store nothing. A
// sign or a space also makes a formula of it: "p3=-5" stores "-5".
int add_formula_values_to_array(const char* equation, double value, std::vector<std::string>* formulas,
                                std::vector<double>* values) {
  const bool trace = ug_read_state.trace != 0;
  if (trace) progress_info("DEBG : Begin add_formula_values_to_array\n");
  const char* eq = equation ? std::strchr(equation, '=') : nullptr;
  if (eq && formulas && values) {
    const std::string rhs = eq + 1;
    if (rhs.find_first_not_of("0123456789.") != std::string::npos) {
      formulas->push_back(rhs);
      values->push_back(value);
    }
  }
  if (trace) progress_info("DEBG : End add_formula_values_to_array [0]\n");
  return 0;
}

int get_hole_callout_text(Settings* settings, std::vector<std::string>* lines, int* count, tag_t hole) {
  const bool trace = ug_read_state.trace != 0;
  if (trace) progress_info("DEBG : Begin get_hole_callout_text\n");
  try {
    // Filled apart from the caller's list, so an exception halfway through leaves no partial
    // lines. Null settings count as success and set the outputs to empty and 0.
    std::vector<std::string> out;
    if (settings) assemble(settings, hole, &out);
    if (lines) *lines = out;
    if (count) *count = static_cast<int>(out.size());
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'get_hole_callout_text' : Message : %s Code : %d\n", e.Message(),
                e.ErrorCode());
    std::fflush(stdout);
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown for Hole Callout Text ");
    std::fflush(stdout);
  }
  if (trace) progress_info("DEBG : End get_hole_callout_text\n");
  // Also returned after an exception, so the result does not tell the caller whether the outputs
  // were set.
  return 0;
}

namespace {

// The builder that reads a PMI dimension of a hole: radial for hole, diameter and radius
// dimensions, linear for cylindrical ones; null for any other annotation.
NXOpen::Annotations::PmiDimensionBuilder* hole_dimension_builder(NXOpen::Part* part, NXOpen::TaggedObject* object) {
  namespace A = NXOpen::Annotations;
  // The casts test the object's real class; a null object fails each of them and ends at the null
  // return.
  if (dynamic_cast<A::PmiHoleDimension*>(object) || dynamic_cast<A::PmiDiameterDimension*>(object) ||
      dynamic_cast<A::PmiRadiusDimension*>(object))
    return part->Dimensions()->CreatePmiRadialDimensionBuilder(dynamic_cast<A::Dimension*>(object));
  if (auto* c = dynamic_cast<A::PmiCylindricalDimension*>(object))
    return part->Dimensions()->CreatePmiLinearDimensionBuilder(c);
  return nullptr;
}

}  // namespace

int get_pmi_hole_callout_data(tag_t dimension, gco::dimension2*, std::vector<std::string>* lines, int* count) {
  int result = 0;
  // Declared outside the try block so that it can still be reached after the catch blocks.
  NXOpen::Annotations::PmiDimensionBuilder* builder = nullptr;
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    if (!display) throw NXOpen::NXException(NXK_ERR_NO_PART);
    builder = hole_dimension_builder(display, NXOpen::NXObjectManager::Get(dimension));
    if (builder) {
      std::vector<tag_t> objects;
      // Empty selections and selections without an object are left out, so the search below sees
      // only real tags.
      for (NXOpen::SelectObject* s : builder->AssociatedObjects()->Nxobjects()->GetSelectObjectArray())
        if (NXOpen::TaggedObject* o = s ? s->Value() : nullptr) objects.push_back(o->Tag());
      // Searched before the method is known, so the associated objects are logged for dimensions
      // measured in another way too.
      const tag_t hole = find_callout_hole_feature(objects);
      if (builder->Measurement()->Method() == NXOpen::Annotations::DimensionMeasurementBuilder::MeasurementMethodHoleCallout)
        result = get_hole_callout_text(builder->Style()->HoleCalloutSettings(), lines, count, hole);
    }
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'get_pmi_hole_callout_data' for tag %d Message : %s Code : %d\n",
                static_cast<int>(dimension), e.Message(), e.ErrorCode());
    std::fflush(stdout);
    e.AssertErrorCode(e.ErrorCode());
    result = 0;
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown for Hole Callout PMI Tag %d", static_cast<int>(dimension));
    std::fflush(stdout);
    result = 0;
  }
  // The builder is ours to end, whatever happened after it was made.
  if (builder) builder->Destroy();
  return result;
}
