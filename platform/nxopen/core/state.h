#pragma once
// The session of the NX stand-in: parts and their object stores, the tag table, the memory
// ledger, lists, iterators, faults and the call log. Internal to platform/nxopen.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/nxopen/drafting/view_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_types.h"

// One attribute value; kind is UF_ATTR_integer/real/time/null/string.
// An owning pointer that copies what it points to, so that a part's store can be copied
// whole (undo marks keep copies).
template <class T>
struct nxk_owned : std::unique_ptr<T> {
  nxk_owned() = default;
  nxk_owned(std::unique_ptr<T>&& p) : std::unique_ptr<T>(std::move(p)) {}  // NOLINT
  nxk_owned(const nxk_owned& o) : std::unique_ptr<T>(o ? std::make_unique<T>(*o) : nullptr) {}
  nxk_owned(nxk_owned&&) = default;
  nxk_owned& operator=(const nxk_owned& o) {
    if (this != &o) this->reset(o ? new T(*o) : nullptr);
    return *this;
  }
  nxk_owned& operator=(nxk_owned&&) = default;
  nxk_owned& operator=(std::unique_ptr<T>&& p) {
    std::unique_ptr<T>::operator=(std::move(p));
    return *this;
  }
};

struct nxk_attr_value {
  int kind = UF_ATTR_null;
  int integer = 0;
  double real = 0.0;
  std::string text;  // string and time
};

// A title with one value (is_array 0) or an array of values.
struct nxk_attr {
  std::string title;
  int is_array = 0;
  int locked = 0;
  std::vector<nxk_attr_value> values;
};

// The payload of a geometric object or feature, as its create routine took it (part units):
// a kind word and three arrays whose meaning the kind fixes (prt_format.md). refs are pids.
struct nxk_geom {
  std::string kind;  // "" none
  std::vector<int> ints;
  std::vector<int> refs;
  std::vector<double> reals;
};

// ---- drafting ----
// The drafting preferences: integers, reals and the radius and diameter symbol texts.
struct nxk_drf_prefs {
  int mpi[100] = {};
  double mpr[70] = {};
  std::string radius;
  std::string diameter;
};
// A datum object by pids (0 none): object, view, association, modifier, second object,
// drawing position.
struct nxk_drf_datum {
  int object = 0;
  int view = 0;
  int assoc = 0;
  int modifier = 0;
  int object2 = 0;
  double pos[2] = {0, 0};
};
struct nxk_drf_appended {
  int location = 1;
  std::vector<std::string> lines;
};
// A drafting object (types 25, 26, 248 and 251 made by the drafting routines).
struct nxk_drf {
  int kind = 0;                        // the creating routine (drafting/drafting.h)
  std::vector<nxk_drf_datum> datums;
  std::vector<std::string> rows;       // note and label rows, the user text of a dimension
  double origin[3] = {0, 0, 0};
  std::vector<nxk_drf_appended> appended;
  nxk_drf_prefs prefs;                 // the snapshot it was made with
  int view = 0;                        // pid of its view, 0 none
  double value = 0.0;                  // a dimension's measured value
  std::vector<int> ints;               // the kind's settings (prt_format.md)
  std::vector<int> refs;               // the kind's other objects, pids
  std::vector<double> reals;           // the kind's numbers and elements
  int pmi_instance = 0;                // shown as a PMI display instance (nxk_set_pmi_display_instance; not saved)
};

struct nxk_object {
  int pid = 0;
  tag_t tag = 0;
  int type = 0;
  int subtype = 0;
  int layer = 1;
  int color = 1;
  int font = 1;  // solid; NX's font 0 is the invisible one
  int width = 0;
  int blank = 0;
  int alive = 1;
  std::string name;
  std::vector<nxk_attr> attrs;
  std::vector<int> members;  // group: member pids in order
  nx_drawing_info drawing;   // drawing: its sheet
  std::string description;   // layer category
  std::vector<int> layers;   // layer category: its layers, rising
  nxk_geom geom;             // curves, surfaces, datums, csys, matrices, facets, features
  int ps_body = 0;           // body (70/0): its kernel stand-in body
  int ps_topo = 0;           // face (70/2) or edge (70/3): its kernel entity
  int body_pid = 0;          // face or edge: the pid of its body
  double density = 0.0;      // body: uf6548's value (0: none) and its units
  int density_units = 0;
  std::string formula;       // expression (300): its formula as given, trimmed
  int seq = 0;               // feature (205): its place in the feature order (0: its pid)
  // Instance (301): the part file it places, its reference set and placement in the parent
  // (origin, rows X Y Z of the child's axes). A pattern (312) keeps its part file here too.
  std::string child_file;
  std::string refset;
  double origin[3] = {0, 0, 0};
  double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Occurrence (63, not in a part's store): instance tags from the root part down.
  std::vector<tag_t> occ_path;
  // Font table (27): its fonts, position 1 first.
  std::vector<std::string> fonts;
  // Object occurrence (pid < 0, the type of its prototype): the prototype object's tag, 0 for
  // a part occurrence; the part occurrence's path is occ_path.
  tag_t occ_proto = 0;
  // Part occurrence: the views of its root part (pids) it is hidden in (HideComponentBuilder).
  std::set<int> occ_hidden_in;
  // Instance and part occurrence: the layer option (-1 the layers of its own part, else a
  // layer 1-256). An instance keeps the one it was added with (saved on its C line); its
  // occurrences start from it.
  int occ_layer_option = -1;
  // Part occurrence: coloured on its own (UF_OBJ_set_color on it, or a committed specific
  // colour); session only.
  int occ_specific_colour = 0;
  nxk_owned<nxk_drf> drf;  // drafting objects only
  int translucency = 0;  // 0-100; saved as tr= on the O line when not 0
  // Linked body feature: the pid of its source body in part file child_file (0: none).
  int link_pid = 0;
  // Feature of a signed primitive: the sign it met its target with (1-3; 0 none).
  int feat_sign = 0;
  // Feature: 1 while suppressed (saved as SUP), and its state when its part was opened.
  int suppressed = 0;
  int suppressed_at_open = 0;
  // Boolean feature: a kernel copy of the tool body it consumed, to give back while the
  // boolean is suppressed (0 none; not saved).
  int kept_tool = 0;
  int tool_out = 0;  // 1 while that tool is given back
  // Sweep fixture settings (nxk_set_sweep_fixture; session only, never saved).
  int fx_exps = -1;                    // expressions UF_MODL_ask_exps_of_feature gives (-1 all)
  std::vector<std::string> fx_texts;   // texts UF_MODL_ask_extrusion gives ("" its own)
  int fx_region = 0;                   // 1: it reports the region point below
  double fx_region_point[3] = {0, 0, 0};
  std::vector<int> fx_curves;          // further profile curves (pids) it reports
  // Sweep curve and reference fixtures (nxk_set_sweep_curves_fixture,
  // nxk_set_feature_refs_fixture; session only, never saved).
  int fx_own_profile = 1;              // 0: UF_MODL_ask_sweep_curves gives fx_profile alone
  std::vector<int> fx_profile;         // profile curves (pids) in place of its own
  std::vector<int> fx_guides;          // further guide objects (pids) after its own
  std::vector<std::pair<int, std::string>> fx_refs;  // further references (pid, role)
};

struct nxk_colour {
  double rgb[3] = {0, 0, 0};
  std::string name;
  int changed = 0;
};

// Smart relations and orientation matrices a part file records for fixtures and edits (the
// "R6" records, geom/smart_reads.cpp), by object pid.
struct nxk_smart_rec {
  std::vector<int> parents;  // smart parents, pids
  int has_scale = 0;         // 1: `scale` answers UF_SO_ask_scale_of_xform
  double scale = 1.0;
};
// An explosion (store/explosions.cpp): the views that show it and the positions it gives
// components, each named by its path of instance pids (each in the part its predecessor
// places) with a 4 x 4 position by rows in the root part's units.
struct nxk_explosion_comp {
  std::vector<int> path;
  double position[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct nxk_explosion {
  std::vector<int> views;
  std::vector<nxk_explosion_comp> comps;
};
// A section line or segment (drafting/sxlines.cpp): its kind, parent view and settings.
struct nxk_sx_rec {
  int kind = 0;
  int view = 0;
  std::vector<int> ints;
  std::vector<int> refs;
  std::vector<double> reals;
};
struct nxk_r6_state {
  std::map<int, nxk_sx_rec> sx;        // R6X, by section line or segment pid
  std::map<int, nxk_smart_rec> smart;  // R6S
  std::map<int, int> matrices;         // R6M: a drafting object's matrix pid
  std::map<int, nxk_explosion> explosions;  // R6E, by explosion pid
};

// A PMI dimension's record (R7I, cpp/pmi_dimensions.cpp): its builder's measurement method,
// the objects it is associated with besides its datums' (pids) and its hole callout settings
// by feature type, each parameter's type, display flag, prefixes, value, suffixes and upper
// tolerance.
struct nxk_callout_param {
  int type = 40;
  int display = 1;
  std::vector<std::string> prefixes;
  std::string value;
  std::vector<std::string> suffixes;
  double upper_tolerance = 0.0;
};
struct nxk_callout_feature {
  int type = 5;
  std::vector<nxk_callout_param> params;
};
struct nxk_pmi_dim {
  int method = 0;
  std::vector<int> objects;
  std::vector<nxk_callout_feature> features;
};

// An occurrence's key: its path of instances and its prototype object (0 for a part
// occurrence). Hashed, as trees are deep and wide and the key is looked up per query.
struct nxk_occ_key_hash {
  size_t operator()(const std::pair<std::vector<tag_t>, tag_t>& k) const {
    uint64_t h = 1469598103934665603ULL ^ static_cast<uint32_t>(k.second);
    for (tag_t t : k.first) h = (h ^ static_cast<uint32_t>(t)) * 1099511628211ULL;
    return static_cast<size_t>(h * 1099511628211ULL);
  }
};

// What a root part's occurrence queries read, kept between queries (store/assemblies.cpp):
// built at one generation of the session's assembly inputs (nxk_tree_changed), used while
// it holds. A copy (an undo mark's) starts empty, as its pointers are the original's.
struct nxk_occ_cache {
  uint64_t instances_gen = 0;  // 0: not built
  std::vector<nxk_object*> instances;  // alive instances in pid order
  uint64_t tree_gen = 0;
  std::vector<tag_t> tree;                   // nxk_tree_occurrences' answer
  std::map<tag_t, size_t> tree_at;           // place of each in `tree`
  std::map<int, std::vector<size_t>> by_type;  // places in `tree` by occurrence type
  std::map<std::pair<int, int>, std::vector<size_t>> objects_by_kind;  // object occurrences by type, subtype
  std::vector<size_t> part_occs;             // places of part occurrences in `tree`
  uint64_t part_tree_gen = 0;
  // The part occurrences below the root depth first, and those of each instance in that order.
  std::map<tag_t, std::vector<tag_t>> part_occs_of_inst;
  // The objects each part occurrence holds (UF_ASSEM_cycle_ents_in_part_occ), with their places.
  struct entities {
    std::vector<tag_t> list;
    std::unordered_map<tag_t, size_t> at;
  };
  uint64_t entities_gen = 0;
  std::unordered_map<tag_t, entities> entities_of;
  nxk_occ_cache() = default;
  nxk_occ_cache(const nxk_occ_cache&) {}
  nxk_occ_cache& operator=(const nxk_occ_cache& o) {
    if (this != &o) *this = nxk_occ_cache();
    return *this;
  }
  nxk_occ_cache(nxk_occ_cache&&) = default;
  nxk_occ_cache& operator=(nxk_occ_cache&&) = default;
};

struct nxk_part {
  tag_t tag = 0;
  std::string file;
  // The name NX Manager knows the part by ("%..." or "@...", nxk_set_managed_name; "" none):
  // UF_PART_ask_part_name gives it; the file name still finds the part. Session only.
  std::string managed_name;
  // The names instances gave it when it was found in their part's folder or a search
  // directory rather than under the name itself. Session only.
  std::vector<std::string> placed_as;
  int units = UF_PART_metric;
  double dtol = 0.0254;
  double atol = 0.5;
  int next_pid = 1;
  int modified = 0;
  int work_layer = 1;
  int layer_status[NXK_MAX_LAYER + 1] = {};  // [1..256] 1-4
  int def_color = 1, def_font = 1, def_width = 0;
  nxk_colour palette[NXK_COLOUR_COUNT + 1];
  nx_disp_params disp;
  int display_state = UF_DRAW_MODELING_STATE;
  int wcs = 0;                                   // pid of the WCS csys, 0 until asked
  int active_body = 0;                           // pid of the body signed primitives meet
  // Occurrences of this part as a root: made when asked, never saved.
  std::vector<nxk_owned<nxk_object>> occurrences;
  // Where each occurrence (its path and prototype tag) stands in `occurrences`.
  std::unordered_map<std::pair<std::vector<tag_t>, tag_t>, size_t, nxk_occ_key_hash> occurrence_index;
  mutable nxk_occ_cache occ_cache;
  std::vector<nxk_attr> attrs;                   // part attributes
  nxk_view_state views;                          // views, layouts, edits, cameras (nxk_views)
  std::map<int, nxk_owned<nxk_object>> objects;  // by pid
  // Drafting: the preferences new objects take, the creation widths by (type, subtype; -1
  // every subtype) and the leader-text option of labels.
  nxk_drf_prefs drf_prefs;
  int drf_prefs_set = 0;                         // 1 once set or read: else the defaults
  std::map<std::pair<int, int>, int> cre_widths;
  int text_above_leader = 0;
  int gdt_standard = 1;        // 1 ASME, 2 ISO
  int gdt_edge_selection = 1;  // 1-3
  // Lettering values (uf5523, uf5524; NXK_DRF_LETTERING_INTS/REALS): set once written or read,
  // else all 0.
  int drf_lettering_ints[10] = {};
  double drf_lettering_reals[10] = {};
  int drf_lettering_set = 0;
  nxk_r6_state r6;  // smart relations, drafting matrices (R6 records)
  std::map<int, nxk_pmi_dim> pmi_dims;  // R7I: PMI dimensions by pid
};

struct nxk_fault_rec {
  std::string routine;
  int countdown = 0;  // calls left before it fires
  int status = 0;
  int every = 0;
  tag_t tag = 0;      // by tag when non-zero
};

struct nx_list {
  std::vector<tag_t> items;
};

// An attribute iterator: a copy of the titles when it began, and the values it gives.
struct nxk_iter {
  std::vector<nxk_attr> attrs;
  std::vector<std::pair<size_t, size_t>> at;  // (title, value) in order
  size_t next = 0;
};

namespace NXOpen {
class TaggedObject;
}

// A surface evaluator (uf_geometry.h).
struct nx_evalsf {
  tag_t face = 0;
};

// An undo mark: copies of the loaded parts' stores and the kernel's mark (0 without a
// kernel) when it was set (cpp/undo.cpp).
struct nxk_undo_mark {
  unsigned id = 0;
  int visible = 1;
  std::string name;
  int pk_mark = 0;
  std::vector<nxk_part> parts;
  std::map<int, tag_t> ps_objects;
  tag_t display_part = 0;
  tag_t work_part = 0;
};

struct nxk_session {
  int init_count = 0;
  // 1 in an interactive session (nxk_start_interactive): NX holds the session, so no
  // UF_terminate ends it.
  int interactive = 0;
  // Message dialogs shown (UF_UI_message_dialog), in order.
  std::vector<nxk_dialog> dialogs;
  // NX Manager: active while a table is set (nxk_ugmgr_table), its rows.
  int ugmgr_active = 0;
  std::vector<nxk_ugmgr_entry> ugmgr_rows;
  int started_kernel = 0;
  // The release the suite targets.
  std::string release = "NX V2506";
  int version[3] = {2506, 0, 0};
  std::string program_name;
  std::string syslog;
  // NX's own default of the model reference set's name; tests may unset it.
  std::map<std::string, std::string> customer_defaults = {{"Assemblies_ModelReferenceSet", "MODEL"}};
  std::map<int, std::string> fail_texts;
  std::vector<std::unique_ptr<nxk_part>> parts;  // loaded, in load order
  // Parts by the names they answer to (file, managed name, names placed as): tags of parts
  // that had the name when given it (nxk_part_named), some since closed or renamed.
  std::unordered_map<std::string, std::vector<tag_t>> part_names;
  tag_t display_part = 0;
  tag_t work_part = 0;
  nx_assem_options assem;
  std::vector<std::string> search_dirs;
  std::map<const void*, size_t> ledger;
  int bad_frees = 0;
  std::map<nx_list*, std::unique_ptr<nx_list>> lists;
  std::map<int, nxk_iter> iters;
  int next_iter = 1;
  int builders = 0;
  std::set<nx_eval*> evals;  // live evaluators
  // Answers replacing computed ones (nxk_answer), per routine in arming order.
  std::map<std::string, std::vector<std::vector<double>>> answers;
  int unique_names = 0;
  std::string translation;
  std::vector<nxk_fault_rec> faults;
  std::vector<nxk_call_record> calls;
  int env_faults_read = 0;
  // NX Open wrappers, one per tag asked for.
  std::map<tag_t, std::shared_ptr<NXOpen::TaggedObject>> wrappers;
  // Kernel partitions by their NX tags.
  std::map<tag_t, int> partitions;
  // NX objects of kernel bodies, faces and edges (checked against the object on lookup).
  std::map<int, tag_t> ps_objects;
  // The active sketch (UF_SKET_initialize_sketch .. terminate_sketch): its name and part,
  // and its tag once it exists.
  int sketch_active = 0;
  std::string sketch_name;
  tag_t sketch_part = 0;
  tag_t sketch = 0;
  nx_sket_preferences sketch_prefs;
  // Values the C++ facade hands out that no part holds (directions, selection rules).
  std::vector<std::shared_ptr<void>> values;
  // The C++ facade's component assemblies, by part tag.
  std::map<tag_t, std::shared_ptr<void>> assemblies;
  // The C++ facade's assembly and properties managers, by part tag.
  std::map<tag_t, std::shared_ptr<void>> assembly_managers;
  std::map<tag_t, std::shared_ptr<void>> properties_managers;
  int text_mode = 0;  // UF_TEXT_set_text_mode: 0 locale, 1 UTF-8
  // The C++ facade's view collections by part tag, the application and the listing window's
  // file ("" the window).
  std::map<tag_t, std::shared_ptr<void>> view_collections;
  std::string application = "UG_APP_MODELING";
  std::string listing_file;
  // Read core: components an open could not load (file, code), and how deep opens nest.
  std::vector<std::pair<std::string, int>> load_failures;
  // Why the last part file was refused ("line <n>: <what>"), for the text of 990006.
  std::string part_fault;
  int open_depth = 0;
  // Read core: C++ session settings and the expression groups of parts, by part tag.
  int allow_multiple_displayed = 1;
  int update_pending = 1;
  std::map<tag_t, std::shared_ptr<void>> expression_groups;
  // Read core: the active arrangement of a part and the used arrangement of a part
  // occurrence, by tag (not saved).
  std::map<tag_t, tag_t> active_arrangements;
  std::map<tag_t, tag_t> used_arrangements;
  // Read core: the facetting defaults (UF_FACET_set_default_parameters).
  nx_facet_params facet_defaults;
  // Live surface evaluators.
  std::map<nx_evalsf*, std::unique_ptr<nx_evalsf>> evalsfs;
  // Undo marks, oldest first, and the next mark's id.
  std::vector<nxk_undo_mark> undo_marks;
  unsigned next_undo_mark = 1;
  // Retired faces and edges and the objects that answer for them (nxk_retire).
  std::map<tag_t, tag_t> successors;
  // Whether new GD&T display instances are shown (UF_GDT_set_instance_display; not saved).
  int gdt_instance_display = 0;
};

nxk_session& nxk_state();

// Where a tag points: a part, or an object of a part.
struct nxk_ref {
  nxk_part* part = nullptr;
  nxk_object* object = nullptr;  // null for a part tag
};
tag_t nxk_new_tag();
void nxk_bind_tag(tag_t tag, nxk_part* part, nxk_object* object);
void nxk_unbind_part(const nxk_part* part);
// Marks a change of what occurrence trees are made of: objects made, deleted or retyped,
// instances, reference sets, parts loaded, renamed or closed, undo. Cached trees are made
// again on their next query.
void nxk_tree_changed();
uint64_t nxk_tree_generation();
// 0 with *ref, or 990001.
int nxk_resolve(tag_t tag, nxk_ref* ref);
// An alive object: 0, 990001 bad tag (or a part tag), 990010 deleted.
int nxk_object_of(tag_t tag, nxk_object** object, nxk_part** part);
nxk_part* nxk_work_part();
nxk_part* nxk_part_of_tag(tag_t tag);
void nxk_default_palette(nxk_colour palette[NXK_COLOUR_COUNT + 1]);
// Creates an object of the part with its creation defaults and a fresh tag.
nxk_object* nxk_add_object(nxk_part* part, int type, int subtype);

// ---- calls ----
// One call: logs it and tells whether an armed fault answers.
class nxk_call {
 public:
  nxk_call(const char* routine, tag_t first_tag = 0);
  // Appends an argument to the log text.
  nxk_call& arg(const std::string& text);
  nxk_call& tag(tag_t t);
  nxk_call& num(double v);
  // Non-zero when a fault (or a missing session, when `need_session`) answers; that status.
  int fired() const { return fired_; }
  // Records the status and returns it.
  int done(int status);
  ~nxk_call();

 private:
  size_t index_;
  int fired_ = 0;
  int finished_ = 0;
};
// The call's opening: 990009 without a session; the fired fault's status; else 0.
int nxk_begin(nxk_call& call);
std::string nxk_tag_text(tag_t t);
std::string nxk_real_text(double v);

// ---- memory ----
void* nxk_alloc(size_t size);
char* nxk_strdup(const std::string& s);

// The text of status `code`, "" when it has none.
std::string nxk_fail_text(int code);
// A time text "YYYY-MM-DD hh:mm:ss".
bool nxk_time_text_valid(const char* text);
// 1 for an object type the stand-in keeps.
int nxk_type_known(int type);
// Whether `width` is one of NX's line widths (0-2, 5-13).
bool nxk_width_valid(int width);

// The next armed answer of `routine` (taken off), or false.
bool nxk_take_answer(const char* routine, std::vector<double>* values);
// Length of one part unit in metres (the kernel stand-in's unit).
double nxk_part_metres(const nxk_part* part);
// Payload kinds by object type; 1 when the geometry of `o` is well formed (*why says what is
// not). Pids are checked by the caller.
int nxk_geom_valid(const nxk_object& o, std::string* why);
// Frees every live evaluator.
void nxk_free_evaluators();
// Removes a part's kernel bodies from the kernel session.
void nxk_drop_bodies(nxk_part* part);

// ---- bodies ----
// Records that `o` stands for kernel tag `ps`.
void nxk_bind_ps(int ps, const nxk_object* o);
// The alive object of kernel tag `ps`, or null.
nxk_object* nxk_object_of_ps(int ps, nxk_part** part);
// Makes an object (70/2, 70/3) for each face and edge of body `body` that has none, in
// kernel order. 0 or the kernel's error.
int nxk_body_topology(nxk_part* p, nxk_object* body);
// A body object of kernel body `ps_body` in part p.
nxk_object* nxk_add_body(nxk_part* p, int ps_body);
// Kills the face and edge objects of a body object and deletes its kernel body.
void nxk_kill_body(nxk_part* p, nxk_object* body);

// ---- expressions ----
// 1 when `name` can name an expression.
bool nxk_exp_name_valid(const std::string& name);
// A new expression of the part from "name=formula" or a bare formula (uf_features.h's
// rules). 0, 990011 or 990012.
int nxk_create_expression(nxk_part* p, const std::string& text, nxk_object** e);
// 0 with the value of expression e, or 990011.
int nxk_exp_value(const nxk_part& p, const nxk_object& e, double* v);
// Whether another expression's formula or a feature names expression e.
bool nxk_exp_in_use(const nxk_part& p, const nxk_object& e);
// Checks every expression of the part: formulas parse and name expressions of the part, no
// cycle, finite values. 0, or 990011 with *why.
int nxk_check_expressions(const nxk_part& p, std::string* why);

// ---- features ----
// The part's alive features in feature order.
std::vector<nxk_object*> nxk_feature_order(const nxk_part& p);

// ---- parts ----
// The loaded part whose file name or managed name is `name`, or null.
nxk_part* nxk_part_by_name(const std::string& name);

// ---- assemblies ----
// The loaded part of file `name` (or placed under that name), or null.
nxk_part* nxk_loaded_part(const std::string& name);
// Records that loaded part `p` answers to `name` now (its file, managed name or a name it is
// placed as), for the lookups by name; every change that gives a part a name calls it.
void nxk_part_named(const nxk_part* p, const std::string& name);
// The first loaded part (load order) whose file or managed name is `name`, or null.
nxk_part* nxk_part_named_first(const std::string& name);
// The live instances of other loaded parts whose child is loaded part `p`, with their parts.
std::vector<std::pair<nxk_part*, nxk_object*>> nxk_instances_placing(const nxk_part* p);
// Opens the children of a part just loaded whose files exist and are not loaded (at any
// depth).
void nxk_load_children(nxk_part* p);
// The file a child named `child` in part `parent` is loaded from, as NX looks for it: a
// relative name in the parent's own folder first (load option 0, the default; with option 1
// the search directories before it), else as it is given; an absolute name as it is.
std::string nxk_child_file(const nxk_part* parent, const std::string& child);
// The loaded assembly structure under `root` as an occurrence tree can hold it: no part placed
// on its own path (a cycle), at most NXK_MAX_ASSEMBLY_DEPTH levels and at most
// NXK_MAX_OCCURRENCES part occurrences. "" or what is wrong.
std::string nxk_structure_fault(const nxk_part* root);

// The child occurrences of an occurrence (made if need be), and its name: the instance's,
// or for a root occurrence its part's file name without folder and extension.
std::vector<tag_t> nxk_occ_children(tag_t occ);
// The root occurrence of a part that holds instances (made if need be), else 0.
tag_t nxk_root_occ(nxk_part* p);
std::string nxk_occ_name(tag_t occ);
// A body argument that may be an object occurrence: 0 with the body object (the prototype
// for an occurrence) and the map from its part to the root part in metres (row-major 3 x 4:
// rotation, then translation), identity for a body of a part; else a status.
int nxk_body_or_occ(tag_t tag, nxk_object** body, double metres_map[12]);
// The occurrences of a root part's assembly tree, depth first: each part occurrence below
// the root, then the object occurrences it holds.
std::vector<tag_t> nxk_tree_occurrences(nxk_part* root);
// The same tree kept with its indexes (made again only once its inputs changed), and the
// place of an occurrence in it (tree.size() when it is not there).
const nxk_occ_cache& nxk_occ_tree(nxk_part* root);
size_t nxk_occ_tree_place(const nxk_occ_cache& tree, tag_t occ);
// A part occurrence: 0 with its root part and the map from its part to the root in metres;
// else a status.
int nxk_part_occ_map(tag_t part_occ, nxk_part** root, double metres_map[12]);

// The map from the part at the end of instance path `path` to root part `root`, in metres
// (as nxk_part_occ_map). 0, or 990010 when an instance is gone.
int nxk_occ_path_map(const nxk_part* root, const std::vector<tag_t>& path, double metres_map[12]);

// Records on linked body feature `feature` that it copies body object `body` (WAVE).
void nxk_record_link_source(nxk_object* feature, tag_t body);
// The alive source body of a linked body feature in its loaded part, 0 when there is none.
tag_t nxk_loaded_link_source(const nxk_object& feature);

// ---- patterns ----
// Whether a pattern's scale mode and 13 parameters are valid (uc5823).
bool nxk_pattern_params_valid(int scale_mode, const std::vector<double>& params);

// ---- part files ----
// 0 with the text, or the kernel's code when its bodies cannot be written.
int nxk_write_part(const nxk_part& part, std::string* text);
// 0 with a filled part (no tags bound), or 990006 with *fault.
int nxk_parse_part(const std::string& text, nxk_part* part, std::vector<nxk_prt_record>* records,
                   std::string* fault);

// ---- fonts ----
// Whether `name` can name a font (uf_fonts.h).
bool nxk_font_name_valid(const std::string& name);
// The part's font table: its first alive type-27 object, made (with "blockfont") if none.
nxk_object* nxk_font_table(nxk_part* p);
// The FONTS line of a font table ("" for any other object or an empty table).
std::string nxk_font_table_line(const nxk_object& o);
// Reads a FONTS line into `current` (the object of the O line before it), appending its
// words to `fields`; false with *why when the record is not valid there.
bool nxk_read_font_record(const std::string& line, nxk_object* current, int* has_payload,
                          std::vector<std::string>* fields, std::string* why);

// ---- undo marks (cpp/undo.cpp) ----
// The session report's line: "undo marks <n>" and " <id>:visible|invisible:<name>" per mark.
std::string nxk_undo_report();
// Forgets every undo mark (the parts stay as they are).
void nxk_undo_clear();

// ---- R6 records (geom/smart_reads.cpp) ----
// The R6 lines of object o ("" when it has none).
std::string nxk_write_r6(const nxk_part& p, const nxk_object& o);
// Reads an R6 line (kind `kind`, words from `at`) of `current` into p; false with *why.
bool nxk_read_r6(const std::string& kind, const std::string& line, size_t at, nxk_part* p,
                 const nxk_object* current, std::vector<std::string>* fields, std::string* why);
// Checks the R6 records' references once the file is read: "" or what is wrong.
std::string nxk_finish_r6(const nxk_part& p);
// The pid of the matrix a drafting object was given (UF_CSYS_edit_matrix_of_object), 0 none.
int nxk_drf_matrix(const nxk_part& p, const nxk_object& o);
// Explosion records (store/explosions.cpp): the R6E line of an explosion ("" none), its
// reader (words after the pid) and the check of its references once the file is read.
struct nxk_prt_words;
std::string nxk_write_explosion(const nxk_part& p, const nxk_object& o);
bool nxk_read_explosion(nxk_prt_words* w, int pid, nxk_part* p, std::string* why);
std::string nxk_finish_explosions(const nxk_part& p);
// Pen scripts of UF_DRF_render_text (drafting/pen_scripts.cpp): whether values are one, and
// playing one through the callbacks.
struct nx_drf_render_callbacks;
bool nxk_pen_script_valid(const std::vector<double>& script);
void nxk_play_pen_script(const std::vector<double>& script, const nx_drf_render_callbacks* callbacks,
                         void* data);
// Section line records (drafting/sxlines.cpp): the R6X line of an object ("" none), its
// reader (words after the pid) and the check of the records once the file is read.
std::string nxk_write_sx(const nxk_part& p, const nxk_object& o);
bool nxk_read_sx(nxk_prt_words* w, int pid, nxk_part* p, const nxk_object& current, std::string* why);
std::string nxk_finish_sx(const nxk_part& p);
