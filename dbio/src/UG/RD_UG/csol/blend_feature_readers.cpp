// Blends: the variable-radius and the constant-radius edge blend readers, the face blend reader.
#include "dbio/src/UG/RD_UG/csol/blend_feature_readers.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/fillet.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

// Slots are numbered from 0, so with a capacity of 100 the last usable index is 99 and next = 100
// is refused.
bool no_room(int next, int capacity) {
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

// The point arrays hang off the edges and must go before the edge array. Clearing the pointer and
// the count makes a second call on the same data find no edges.
void free_blend_data(nx_edge_blend_data* d) {
  for (int i = 0; d->edges && i < d->n_edges; ++i) UF_free(d->edges[i].points);
  UF_free(d->edges);
  d->edges = nullptr;
  d->n_edges = 0;
}

// Owns the tag array NX returns and frees it at the end of the scope, so an object must not be
// copied: both copies would free the same array.
struct feature_exps {
  int n = 0;
  tag_t* tags = nullptr;
  ~feature_exps() { UF_free(tags); }
};

// Expression i's text, checked against value (`what` names it in the lines); false when
// its text cannot be asked.
bool check_expression(const feature_exps& e, int i, const char* what, double value, std::string* text) {
  char* s = nullptr;
  const std::string fail = i == 0 ? "Failure to ask expression 0 " : "Failure to ask expression ";
  if (report_uf_error((fail + "string").c_str(), UF_MODL_ask_exp_tag_string(e.tags[i], &s))) {
    UF_free(s);
    return false;
  }
  *text = s ? s : "";
  UF_free(s);
  // The text has been replaced by now, so a value that cannot be asked or that differs still
  // counts as success. Against 2.5, a value of 2.500004 passes the 1e-5 tolerance, while 2.6 only
  // writes an error line.
  double v = 0;
  if (report_uf_error((fail + "value").c_str(), UF_MODL_ask_exp_tag_value(e.tags[i], &v))) return true;
  if (std::fabs(v - value) > 1e-5)
    progress_error("<ERROR> -     exp[%d] (%s) string = %s value = %f != %f \n", i, what, text->c_str(), v, value);
  else if (feature_trace_on())
    progress_debug("<FEAT> -     exp[%d] (%s) string = %s value = %f\n", i, what, text->c_str(), v);
  return true;
}

// Sixteen significant digits print 0.1 as "0.1", where seventeen would give 0.10000000000000001.
// The longest result, with sign, point and exponent, fits well within the buffer.
std::string printed(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16g", v);
  return buf;
}

// Either of the two edge kinds of parent string counts, so both blend readers select their parents
// by the same rule.
bool is_edge_ref(const std::string& name) {
  const int k = classify_parent_string(name.c_str());
  return k == PARENT_BLEND_DEF_EDGE || k == PARENT_EDGE_REF;
}

// Also printed when edges were found but no slot is left for the primitive.
void no_edges_lines() {
  progress_debug("\n");
  progress_debug("<FEAT> - Error - unable to get any edge details for blend\n");
  progress_debug("\n");
  progress_debug("<FEAT> - Error - blend will NOT be processed\n\n");
}

// Frees the collected edges on whichever return is taken, so the exits of the reader need no
// cleanup for them.
struct owned_edges {
  std::vector<gco::fillet_edge*> v;
  ~owned_edges() {
    for (gco::fillet_edge*& e : v) free_fillet_edge(&e);
  }
};

}  // namespace

// Builds one fillet edge with its radius points for each blended edge that can be read, then one
// primitive over them all. A result of -1 after the primitive was made means that some edges were
// left out; a refusal makes no primitive, and a failed reference query returns NX's status so that
// the constant-radius reader can try.
int get_var_blend_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                       int capacity) {
  nx_edge_blend_data data;
  if (report_uf_error("Error calling UF_MODL_ask_edge_blend", UF_MODL_ask_edge_blend(tag, &data))) {
    progress_debug("<FEAT> - Error obtaining BLEND parameters for entity %d\n", static_cast<int>(tag));
    free_blend_data(&data);
    return feature_refusal(feat, index);
  }
  read_suppression sup;
  // The feature is suppressed while its edges are read, and each way out after this point has to
  // restore it. In single feature mode no edges are read, so nothing is suppressed.
  if (!single_feature_mode) suppress_for_read(feat, index, &sup);
  const double default_radius = evaluate_parameter_expression(data.default_radius);
  feature_exps exps;
  UF_MODL_ask_exps_of_feature(tag, &exps.n, &exps.tags);
  // With the count forced to 0 when there are no tags, the later tests need to look at exps.n
  // alone.
  if (!exps.tags) exps.n = 0;
  // The text from the blend data is the fallback; expression 0 replaces it when its own text can
  // be asked.
  std::string default_text = data.default_radius;
  if (exps.n > 0) check_expression(exps, 0, "default radius", default_radius, &default_text);
  std::vector<tag_t> ref_edges;
  if (!single_feature_mode) {
    tag_t feature = tag;
    tag_t* tags = nullptr;
    char** names = nullptr;
    int n = 0;
    const int st = report_uf_error("Failure to ask references_of_features",
                                   UF_MODL_ask_references_of_features(&feature, 1, &tags, &names, &n));
    if (st) {
      // The constant-radius reader takes the feature over; it is restored for it first.
      restore_after_read(feat, index, &sup);
      free_blend_data(&data);
      return st;
    }
    // The order of the references is kept, because edge i of the blend data falls back on
    // ref_edges[i]. A differing count is only logged below, which is why the fallback checks its
    // index.
    for (int i = 0; i < n; ++i)
      if (names && names[i] && is_edge_ref(names[i])) ref_edges.push_back(tags[i]);
    UF_free(tags);
    UF_free_string_array(n, names);
    if (feature_trace_on()) {
      progress_debug("<FEAT> - num_blend_edges = %d\n", data.n_edges);
      progress_debug("<FEAT> - num_ref_parents = %d\n", n);
    }
    if (static_cast<int>(ref_edges.size()) != data.n_edges)
      progress_debug("<FEAT> - WARNING - mismatch on blend edges = %d : %d\n", data.n_edges,
                     static_cast<int>(ref_edges.size()));
  }
  owned_edges kept;
  std::vector<int> edge_ids;
  std::vector<bool> kind_set;
  // Expression 0 is the default radius, so the variable points start at 1. The index runs on
  // across edges and is not reset for each one.
  int failed = 0, total_points = 0, next_exp = 1;
  std::string current = default_text;
  for (int i = 0; i < data.n_edges; ++i) {
    const nx_blend_edge& be = data.edges[i];
    int edge_id = -1;
    if (single_feature_mode) {
      if (feature_trace_on()) progress_debug("<FEAT> - %d : ignoring edge %d from blend_data\n", i, static_cast<int>(be.edge));
    } else {
      if (feature_trace_on()) progress_debug("<FEAT> - %d : accessing edge %d from blend_data\n", i, static_cast<int>(be.edge));
      // Both tests are needed: a status of 0 can still leave the id at -1, and that counts as not
      // read.
      bool read = read_feature_edge(be.edge, slots, next_gco_id, capacity, &edge_id) == 0 && edge_id != -1;
      if (!read && i < static_cast<int>(ref_edges.size())) {
        if (feature_trace_on())
          progress_debug("<FEAT> - %d : accessing edge %d from parent_refs\n", i, static_cast<int>(ref_edges[i]));
        read = read_feature_edge(ref_edges[i], slots, next_gco_id, capacity, &edge_id) == 0 && edge_id != -1;
      }
      if (!read) {
        // One unreadable edge does not stop the blend: the others are kept, and the count only
        // turns the final result into -1.
        ++failed;
        continue;
      }
    }
    // In single feature mode this stores -1, so that the edge still contributes its radius points
    // although it refers to no entity.
    edge_ids.push_back(edge_id);
    // Kind 0 means not yet decided, 4 an edge with a cliff edge that could be read, 2 an edge with
    // variable points. Variable points overrule 4, but the cliff edge's id is kept.
    int kind = 0, cliff_id = -1;
    if (!single_feature_mode && be.edge2 != 0) {
      if (feature_trace_on())
        progress_debug("<FEAT> - %d : accessing cliff edge %d from blend_data\n", i, static_cast<int>(be.edge2));
      int id = -1;
      if (read_feature_edge(be.edge2, slots, next_gco_id, capacity, &id) == 0 && id >= 0) cliff_id = id, kind = 4;
    }
    double v1 = 0, v2 = 0;
    // Without option_b both values stay 0 and the two texts are not evaluated.
    if (data.option_b) v1 = evaluate_parameter_expression(be.text1), v2 = evaluate_parameter_expression(be.text2);
    const bool variable = be.n_points > 0 && be.points;
    // A constant edge still gets one point, at parameter 0 with the default radius. It is not
    // counted in total_points, which therefore tells whether the blend varies anywhere.
    const int npoints = variable ? be.n_points : 1;
    total_points += variable ? be.n_points : 0;
    std::vector<gco::fillet_point*> points;
    for (int p = 0; p < npoints; ++p) {
      double radius = default_radius, parameter = 0.0;
      // A constant point is the default radius and names its expression, whatever variable
      // radius came before it.
      std::string text = default_text;
      if (variable) {
        kind = 2;
        radius = evaluate_parameter_expression(be.points[p].radius);
        parameter = be.points[p].position;
        // When the expressions run out, the text of the last one stays in current. With three
        // expressions and three variable points, the points take the texts of 1, 2 and again 2,
        // while each radius number still comes from its own point.
        if (next_exp < exps.n) {
          check_expression(exps, next_exp, "variable radius", radius, &current);
          ++next_exp;
        }
        text = current;
      }
      if (feature_trace_on())
        progress_debug("<FEAT> : Var Blend : Edge %d : Point %d : Radius %s Value %f : Parameter %f\n",
                       static_cast<int>(kept.v.size()), p, text.c_str(), radius, parameter);
      points.push_back(create_fillet_point(2600, radius, text.c_str(), parameter, 0, 0.0));
    }
    kept.v.push_back(create_fillet_edge(2600, kind, edge_id, cliff_id, v1, printed(v1).c_str(), v2,
                                        printed(v2).c_str(), npoints, points.data()));
    kind_set.push_back(kind != 0);
    // The points are released once their edge has been created, so the next edge starts with a
    // list of its own.
    for (gco::fillet_point*& pt : points) free_fillet_point(&pt);
  }
  // Undecided edges can be settled only after the loop, since the answer depends on all of them.
  // If one of three edges has variable points, the undecided ones become 2 as well; if none has,
  // they become 1.
  for (size_t k = 0; k < kept.v.size(); ++k)
    if (!kind_set[k] && kept.v[k]) kept.v[k]->edge_form = total_points > 0 ? 2 : 1;
  // Restoring comes before the checks below, so that a refusal does not leave the feature
  // suppressed.
  if (!single_feature_mode) restore_after_read(feat, index, &sup);
  // The options and the value are taken over before the blend data is released.
  const int32_t flags[5] = {data.option_a, data.option_b, data.option_c, data.option_d, data.option_e};
  const double value = data.value;
  free_blend_data(&data);
  // The room is tested only now because reading the edges may itself have used up slots.
  if (kept.v.empty() || no_room(*next_gco_id, capacity)) {
    no_edges_lines();
    return feature_refusal(feat, index);
  }
  gco::feature_info* info = make_feature_info({}, {}, edge_ids, nullptr, nullptr);
  gco::pvfll* v = create_pvfll(2600, info, flags, value, static_cast<int>(kept.v.size()), kept.v.data());
  free_feature_info(&info);
  append_feature_prim("fillet", tag, layer, index, feat, 30, v, slots, next_gco_id);
  return failed ? -1 : 0;
}

// Takes one radius for the whole blend and a plain list of parent edges. The edges come from the
// feature's references or, if one of these is a container, from the edge blend data. References
// that cannot be read are skipped and do not change the result of 0.
int get_blend_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                   int capacity) {
  char* radius_text = nullptr;
  if (report_uf_error("Error calling UF_MODL_ask_blend_parms", UF_MODL_ask_blend_parms(tag, 1, &radius_text))) {
    progress_debug("<FEAT> - Error obtaining BLEND parameters for entity %d\n", static_cast<int>(tag));
    UF_free(radius_text);
    return feature_refusal(feat, index);
  }
  // The text is copied and the value evaluated before the NX string is freed.
  std::string text = text_or_zero(radius_text);
  const double radius = evaluate_parameter_expression(radius_text);
  UF_free(radius_text);
  if (feature_trace_on()) progress_debug("<FEAT> -   Blend Radius = %s Value %f\n", text.c_str(), radius);
  {
    // The expressions live in a block of their own, so their tags are freed before the feature is
    // suppressed.
    feature_exps exps;
    UF_MODL_ask_exps_of_feature(tag, &exps.n, &exps.tags);
    if (exps.tags && exps.n >= 1) check_expression(exps, 0, "radius", radius, &text);
  }
  std::vector<int> edges;
  if (!single_feature_mode) {
    read_suppression sup;
    feature_refs refs;
    suppress_and_ask_refs(feat, index, false, &sup, &refs);
    if (feature_trace_on()) progress_debug("<FEAT> - num_ref_parents = %d\n", static_cast<int>(refs.tags.size()));
    bool container = false;
    for (size_t i = 0; i < refs.tags.size() && !container; ++i) {
      if (!is_edge_ref(refs.names[i])) continue;
      int id = -1;
      // A status of -99 marks the reference as a container. It ends the scan, and the edges listed
      // in the blend data are then added below.
      const int r = read_feature_edge(refs.tags[i], slots, next_gco_id, capacity, &id);
      if (r == -99)
        container = true;
      else if (r == 0 && id != -1)
        edges.push_back(id);
    }
    if (container) {
      nx_edge_blend_data data;
      if (report_uf_error("Error calling UF_MODL_ask_edge_blend", UF_MODL_ask_edge_blend(tag, &data)) == 0) {
        if (feature_trace_on()) progress_debug("<FEAT> - there are %d blend edges\n", data.n_edges);
        for (int i = 0; i < data.n_edges; ++i) {
          int id = -1;
          if (read_feature_edge(data.edges[i].edge, slots, next_gco_id, capacity, &id) == 0 && id != -1)
            edges.push_back(id);
        }
      }
      // Runs for a failed query as well, since this query's data is released nowhere else.
      free_blend_data(&data);
    }
    if (feature_trace_on()) progress_debug("<FEAT> -   No of parent Edges stored = %d\n", static_cast<int>(edges.size()));
    restore_after_read(feat, index, &sup);
  }
  // Single feature mode reads no edges, so an empty list is accepted there and the primitive
  // carries the radius alone.
  if ((edges.empty() && !single_feature_mode) || no_room(*next_gco_id, capacity)) {
    no_edges_lines();
    return feature_refusal(feat, index);
  }
  gco::feature_info* info = make_feature_info({}, {}, edges, nullptr, nullptr);
  gco::pfill* f = create_pfill(2600, info, radius, text.c_str());
  free_feature_info(&info);
  append_feature_prim("fillet", tag, layer, index, feat, 23, f, slots, next_gco_id);
  return 0;
}

// Works like the constant-radius reader, but with faces as parents. They come from the feature's
// references after containers have been opened up, and each id is stored together with the flag
// its lookup returned.
int get_face_blend_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                        int capacity) {
  nx_blend_face_data data;
  if (report_uf_error("Error calling UF_MODL_ask_blend_face_data", UF_MODL_ask_blend_face_data(tag, &data))) {
    progress_error("ERROR : obtaining FACE_BLEND parameters for entity %d\n", static_cast<int>(tag));
    UF_free(data.radius);
    UF_free(data.faces1);
    UF_free(data.faces2);
    return feature_refusal(feat, index);
  }
  // Text and value are taken first, then all three NX arrays are released. The two face lists are
  // not used; the faces are found through the references below.
  std::string text = text_or_zero(data.radius);
  const double radius = evaluate_parameter_expression(data.radius);
  UF_free(data.radius);
  UF_free(data.faces1);
  UF_free(data.faces2);
  if (feature_trace_on()) progress_debug("<FEAT> : Face Blend Radius = %s Value %f \n", text.c_str(), radius);
  {
    feature_exps exps;
    UF_MODL_ask_exps_of_feature(tag, &exps.n, &exps.tags);
    // The radius is compared with expression 1 and not 0, so at least two expressions must exist.
    if (exps.tags && exps.n > 1) check_expression(exps, 1, "radius", radius, &text);
  }
  std::vector<int> faces, flags;
  if (!single_feature_mode) {
    read_suppression sup;
    feature_refs refs;
    suppress_and_ask_refs(feat, index, false, &sup, &refs);
    if (feature_trace_on()) progress_debug("<FEAT> : No. of parents = %d\n", static_cast<int>(refs.tags.size()));
    // Each reference is passed through the expansion, but the expanded list replaces the original
    // only if at least one of them was a container.
    feature_refs expanded;
    bool container = false;
    for (tag_t t : refs.tags)
      if (get_smart_face_container_faces(t, &expanded.tags, &expanded.names) == -99) container = true;
    if (container) {
      refs = expanded;
      if (feature_trace_on()) {
        progress_debug("<FEAT> : No. of parents (after container processing) = %d\n",
                       static_cast<int>(refs.tags.size()));
        for (size_t i = 0; i < refs.tags.size(); ++i)
          progress_debug("<FEAT> : parent %d, Tag %d, type '%s'\n", static_cast<int>(i),
                         static_cast<int>(refs.tags[i]), refs.names[i].c_str());
      }
    }
    // Taken after refs has its final content, since the assignment above replaces the strings
    // these pointers stand for. refs must stay unchanged while names is in use.
    const std::vector<const char*> names = refs.name_ptrs();
    int occurrence = 0, n_found = 0;
    for (size_t i = 0; i < refs.tags.size(); ++i) {
      if (classify_parent_string(names[i]) != PARENT_FACE_REF) continue;
      int id = -1, found = 0;
      // The lookup goes by occurrence, counted from 1 among the face references only. For the
      // parents face, edge, face, the first is asked for as 1 and the third as 2, so the counter
      // must rise even when a lookup fails.
      if (read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                                refs.tags.data(), PARENT_FACE_REF, ++occurrence, &n_found, &id, &found) == 0 &&
          found && id >= 0)
        faces.push_back(id), flags.push_back(found);
    }
    if (feature_trace_on()) progress_debug("<FEAT> : No. of parent faces = %d\n", static_cast<int>(faces.size()));
    // The feature itself is brought back here, and its flag is cleared only if NX succeeds. The
    // flag then decides below: at 0 the full restore runs, otherwise just the list is deleted and
    // the feature stays marked as suppressed.
    if (feat[index].suppressed == 1) {
      if (feature_trace_on()) progress_debug("<FEAT> : Unsuppressing previously suppressed features \n");
      if (report_uf_error("Failure to unsuppress feature ", UF_MODL_unsuppress_feature(sup.list)))
        progress_error("ERROR : Failure unsuppressing feature %d\n", index);
      else
        feat[index].suppressed = 0;
    }
    // Descendants NX suppressed with the feature come back too (the list is deleted there).
    if (feat[index].suppressed == 0) restore_after_read(feat, index, &sup);
    else if (sup.list) UF_MODL_delete_list(&sup.list);
  }
  if ((faces.empty() && !single_feature_mode) || no_room(*next_gco_id, capacity)) {
    progress_error("ERROR : Unable to get any face details for face blend\n");
    progress_error("ERROR : Blend will NOT be processed\n");
    return feature_refusal(feat, index);
  }
  // faces and flags were filled in pairs, so entry i of one belongs to entry i of the other.
  gco::feature_info* info = make_feature_info(faces, flags, {}, nullptr, nullptr);
  gco::pfill* f = create_pfill(2600, info, radius, text.c_str());
  free_feature_info(&info);
  if (feature_trace_on()) progress_debug("<FEAT> : Creating fillet prim at gco id %d\n", *next_gco_id);
  append_feature_prim(nullptr, tag, layer, index, feat, 23, f, slots, next_gco_id);
  return 0;
}
