/*
 * Collects, for one B-rep solid at a time, the primitive ids that its faces carry in attribute
 * 88888, and prints them to the run log. Each face's ids are merged into one node per primitive,
 * which also takes the number parsed from the primitive's tag. The nodes are printed in the order
 * found, sorted by that number and printed again. They live only for one solid, so a primitive
 * named in two solids is listed under both.
 */
#include "gco/face_feature_listing.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/typed_attributes.h"

namespace {

// One primitive of the current solid. faces gets one entry per mention, so a face that names the
// primitive twice counts twice.
struct feature_node {
  int primitive = 0;
  std::string tag;
  int number = -1;
  std::vector<int> faces;
};

// Digits [b, e) as a number, -1 when there are none or it does not fit an int.
int digits_value(const std::string& s, size_t b, size_t e) {
  if (b >= e) return -1;
  long long v = 0;
  for (size_t i = b; i < e; ++i) {
    if (!std::isdigit((unsigned char)s[i])) return -1;
    v = v * 10 + (s[i] - '0');
    // Testing after each digit keeps v below ten times INT_MAX plus ten, so the long long cannot
    // overflow however long the digit string is.
    if (v > INT_MAX) return -1;
  }
  return (int)v;
}

void print_nodes(int solid, const std::vector<feature_node>& nodes, const char* stage, int debug) {
  // The second letter tells "pre" from "post", so stage needs at least two characters.
  if (stage[1] == 'r')
    progress_info("<FEAT> : Solid %d : Feature attribute information (pre-sort): %d primitives stored \n",
                  solid, (int)nodes.size());
  else
    progress_info("<FEAT> : Solid %d : Feature attribute information (post-sort): %d primitives stored \n",
                  solid, (int)nodes.size());
  if (!debug) return;
  for (const feature_node& n : nodes)
    progress_info("<FEAT> :     %d (%s) number %d on %d face(s)\n", n.primitive, n.tag.c_str(),
                  n.number, (int)n.faces.size());
}

}  // namespace

int feature_tag_number(const char* tag) {
  if (!tag) return -1;
  const std::string s = tag;
  const size_t close = s.rfind(')');
  if (close != std::string::npos) {
    // Searching back from the last ')' picks the last group: "A(3)(12)" gives 12.
    const size_t open = s.rfind('(', close);
    // A ')' with no '(' before it gives -1 without trying the trailing digits, so "A)12" has no
    // number.
    if (open == std::string::npos) return -1;
    size_t b = open + 1, e = close;
    while (b < e && std::isspace((unsigned char)s[b])) ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
    // Blanks at both ends are gone by now: "( 12 )" gives 12, while "(-3)" and "(1 2)" give -1.
    return digits_value(s, b, e);
  }
  size_t b = s.size();
  while (b > 0 && std::isdigit((unsigned char)s[b - 1])) --b;
  return digits_value(s, b, s.size());
}

int list_face_feature_attrs(gco_block* block, int count, int debug) {
  if (!block || !block->slots) return count;
  // The loop is held to both the used count and the capacity; the caller's count is still returned
  // unchanged.
  const int n = std::min(count, std::min(block->count, block->capacity));
  for (int sid = 0; sid < n; ++sid) {
    gco_slot& slot = block->slots[sid];
    // The type test must come before the cast below, which has no check of its own.
    if (slot.id < 0 || !slot.header || !slot.record || slot.header->type != GCO_BSOLID) continue;
    const auto* solid = static_cast<const gco::bsolid*>(slot.record);
    const int nfaces = bsolid_face_count(solid);
    std::vector<feature_node> nodes;
    for (int f = 0; f < nfaces; ++f) {
      const int face = solid->faceid[f];
      int index = -1;
      if (find_attr_by_code(block, face, 88888, &index) != 0) continue;
      int len = 0;
      if (get_attribute_length(block, face, index, &len) != 0 || len < 0) {
        progress_error("<ERROR> : Face id %d Solid %d : Feature Attributes Size Error\n", face, sid);
        continue;
      }
      std::vector<int32_t> ids((size_t)len);
      int got = len;
      // An empty list skips the fetch; the face adds no node but still gets its debug line.
      if (len > 0 && get_attr_ints(block, face, index, &got, ids.data()) != 0) {
        progress_error("<ERROR> : Face id %d Solid %d : Feature Attribute Array Error\n", face, sid);
        continue;
      }
      if (debug) progress_info("<FEAT> : Face id %d Solid %d Feature(s) :", face, sid);
      for (int k = 0; k < len; ++k) {
        std::string tag;
        get_tag_attr(block, ids[(size_t)k], tag);
        if (debug) progress_info(" %d (%s)", ids[(size_t)k], tag.c_str());
        auto it = std::find_if(nodes.begin(), nodes.end(),
                               [&](const feature_node& nd) { return nd.primitive == ids[(size_t)k]; });
        if (it == nodes.end()) {
          nodes.push_back({ids[(size_t)k], tag, feature_tag_number(tag.c_str()), {}});
          // push_back may move the nodes and invalidate the iterator, so it is taken again.
          it = nodes.end() - 1;
        }
        it->faces.push_back(face);
      }
      if (debug) progress_info("\n");
    }
    print_nodes(sid, nodes, "pre", debug);
    // Ascending by number; those without one stay in front in their order.
    if (nodes.size() > 1)
      std::stable_sort(nodes.begin(), nodes.end(), [](const feature_node& a, const feature_node& b) {
        // Numbers 7, -1, 3, -1 come out as -1, -1, 3, 7.
        return std::max(a.number, -1) < std::max(b.number, -1);
      });
    print_nodes(sid, nodes, "post", debug);
  }
  return count;
}
