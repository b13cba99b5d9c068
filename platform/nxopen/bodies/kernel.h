#pragma once
// Kernel helpers of the body routines: list items, components, object arguments. Internal
// to platform/nxopen.

#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"

// Items of a kernel tag, real or integer list (empty on an error).
std::vector<int> nxk_list_items(int list);
std::vector<double> nxk_real_items(int list);
std::vector<int> nxk_int_items(int list);
// The components of class `cls` of a kernel entity (IDCOEN), the list deleted. *err the
// kernel's error.
std::vector<int> nxk_components(int entity, int cls, int* err);
// The kernel body a kernel entity belongs to, or 0.
int nxk_kernel_body_of(int entity);
// A body object with a kernel body: 0, 990001, 990010 or 990002.
int nxk_body_arg(tag_t tag, nxk_object** o, nxk_part** p);
// A face (subtype 2) or edge (3) object: 0, 990001, 990010 or 990002.
int nxk_topo_arg(tag_t tag, int subtype, nxk_object** o, nxk_part** p);

// ---- shared by the feature files ----
// Begins call c on the work part: 0 with *p, or the call's refusal (990007 without one).
int nxk_work_part_call(nxk_call& c, nxk_part** p);
// The expressions of one feature's texts, made together or not at all.
struct nxk_exp_batch {
  nxk_part* p;
  std::vector<nxk_object*> made;
  std::vector<double> values;
  int add(const std::string& text) {
    nxk_object* e = nullptr;
    if (int s = nxk_create_expression(p, text, &e)) return s;
    made.push_back(e);
    double v = 0;
    nxk_exp_value(*p, *e, &v);
    values.push_back(v);
    return 0;
  }
  int add(const char* text) { return text ? add(std::string(text)) : NXK_ERR_INVALID_ARG; }
  // Drops the expressions made; gives `status` back.
  int undo(int status = 0) {
    for (nxk_object* e : made) e->alive = 0;
    made.clear();
    return status;
  }
  std::vector<int> pids() const {
    std::vector<int> out;
    for (const nxk_object* e : made) out.push_back(e->pid);
    return out;
  }
};
// Whether o is an alive solid body object with its kernel body.
bool nxk_is_solid(const nxk_object& o);
// Gives body object o kernel body ps in place of its used-up one (its faces and edges go).
void nxk_rebind_body(nxk_part* p, nxk_object* o, int ps);
// Clash of two kernel solids: 1 shared volume, 2 apart, 3 touching; 0 when the kernel
// cannot tell.
int nxk_clash_code(int target, int tool);
// Volume of a kernel body (m^3; 0 on an error).
double nxk_kernel_volume(int body);
// A solid of the closed planar profile of `curves` (curves of part p) swept along
// `vector_m` (metres): 0 with the kernel body and the curves' pids, or a status.
int nxk_profile_sweep(nxk_part* p, const std::vector<tag_t>& curves, const double vector_m[3],
                      int* body, std::vector<int>* curve_pids);

// The kind word of a feature kind ("BLOCK", "TRIM_BODY" ...), null for a kind not known.
const char* nxk_feature_word(int kind);
// The type word UF_MODL_ask_feat_type gives: "META" for booleans, "SWP104" for the older
// sweeps, else the kind word; null for a kind not known.
const char* nxk_feature_type_word(int kind);
// The name of feature f of part p (UF_MODL_ask_feat_name, Feature::GetFeatureName): its kind
// word and its place in the feature order ("BLOCK(3)"); an instance's own name; the features
// of a section cut their shared number in place of the place, the CUT the view's name too
// ("CUT_<view>(<number>)").
std::string nxk_feature_name(const nxk_part& p, const nxk_object& f);
// Whether a section cut's number is a whole number of 1 to 9 digits.
bool nxk_section_cut_number_ok(double number);
// Whether a HOLE_PACKAGE payload holds together (cpp/hole_package.cpp, types.md).
bool nxk_hole_package_valid(const nxk_geom& g);

// ---- body and instance features (body_features.cpp) ----
// The kind word of a feature kind of body_features.cpp, else null.
const char* nxk_body_feature_word(int kind);
// Whether features of `kind` (40 and on) made or changed their body's shape, so that their
// faces are their body's.
bool nxk_feature_makes_shape(int kind);
// Checks the settings and inputs of a FEATURE payload of a kind of body_features.cpp
// against each other, and that the kind is known: 1, or 0 with *why.
int nxk_body_feature_valid(const nxk_geom& g, std::string* why);
// The payload to save of a feature of a kind whose inputs come in groups (edge blends,
// sweeps): the groups whose objects are gone left out, counts to match. False for other
// kinds.
bool nxk_body_feature_saved(const nxk_part& p, const nxk_object& f, nxk_geom* out);

// ---- shared by body_features.cpp and body_splits.cpp ----
// The plane of a cutting tool of part p, as UF_MODL_trim_body takes it (a datum plane or its
// feature, a plane, a planar face): 0 with a point and unit normal (part units) and the
// tool's object; 990002 another object, 990003 a face that is not planar, 990008 another part.
int nxk_cutting_plane(nxk_part* p, tag_t tool, double point[3], double normal[3],
                      nxk_object** obj);
// A solid body object of part p: 0, 990001, 990010, 990002, or 990008 for another part's.
int nxk_solid_of_part(nxk_part* p, tag_t tag, nxk_object** o);

// ---- instances and mirror sets (feature_relatives.cpp) ----
// The name of an instance feature ("INSTANCE[<index>](<place>)/<master's name>"), "" for
// another feature.
std::string nxk_instance_name(const nxk_part& p, const nxk_object& f);
// The parent of an instance: its set (null for another feature, or when the set is gone).
nxk_object* nxk_instance_parent(const nxk_part& p, const nxk_object& f);
// The feature whose faces an instance's copy has: its master while alive (the stand-in
// keeps the body's shape, so the copy lies where its master does); null for another
// feature, or when the master is gone.
nxk_object* nxk_instance_master(const nxk_part& p, const nxk_object& f);
// Makes `count` instances of each master feature (pids) of instance set `set`, masters first.
void nxk_add_instances(nxk_part* p, const nxk_object& set, const std::vector<int>& masters,
                       int count);
// Adds to `doomed` the instances whose set or master is doomed.
void nxk_add_set_dependents(const nxk_part& p, std::vector<nxk_object*>* doomed);
// Checks an INSTANCE or MIRROR_SET payload's settings against its inputs (1 for other
// kinds), else 0 with *why.
int nxk_set_feature_valid(const nxk_geom& g, std::string* why);
// What is wrong with the objects an instance, mirror set or boolean names in part p (""
// nothing).
std::string nxk_set_feature_refs(const nxk_part& p, const nxk_object& f);
// The payload to save of an instance or mirror set: the inputs still alive and flags and
// counts to match. False for other kinds.
bool nxk_set_feature_saved(const nxk_part& p, const nxk_object& f, nxk_geom* out);
// Gives back the tool bodies of the part's suppressed booleans (kernel copies of the kept
// tools) and takes them again from booleans no longer suppressed, keeping a copy.
void nxk_follow_suppression(nxk_part* p);
// Deletes the kept tool copy of a boolean feature, if any.
void nxk_drop_kept_tool(nxk_object* f);
// The most instances an instance set makes.
constexpr double NXK_MAX_INSTANCES = 10000;
