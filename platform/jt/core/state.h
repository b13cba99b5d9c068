#pragma once
// The session of the JT stand-in: every live entity's record, the call log and faults, the
// ledger of handed-out texts. Internal to platform/jt.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"

// A call recorded on its entity: the method and its arguments in full.
struct jtk_record {
  std::string method;
  std::string args;
};

// Everything the stand-in keeps of one entity. One record shape serves every class; a class
// uses the fields that are its own.
struct jtk_data {
  int ordinal = 0;  // creation ordinal since the last reset, from 1
  int type = 0;
  JtkEntity* self = nullptr;
  int refs = 1;       // the maker's, those taken with ref, parents', referrers'
  int maker_ref = 1;  // the maker's reference is still held
  int referrers = 0;  // entities that keep a reference without being a parent
  std::string head;   // the creation call's arguments
  int over_limit = 0; // a degree above JtkMAX_DEGREE
  std::vector<jtk_record> records;
  std::vector<JtkEntity*> held;     // what this entity holds, in order of attachment
  std::vector<JtkEntity*> holders;  // its parents
  std::vector<JtkEntity*> refs_to;  // what it keeps a reference to without holding it

  // topology and nodes
  int jt_id = -1;
  std::string name, file_name;
  int node_id = -1, node_index = 0;  // a node without an id matches none of the ids writers give
  double placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int units = 0;
  std::vector<std::pair<std::string, std::string>> node_properties;
  int flag = 0;
  std::vector<JtkEntity*> items;  // children, regions, shells, faces, loops, coedges, wires, groups
  std::vector<std::pair<int, JtkEntity*>> shapes;  // (level of detail, shape)
  std::vector<int> xt_bodies;
  JtkEntity* link = nullptr;      // instanced node, brep, surface, edge, curve, pool, shape
  JtkEntity* uv = nullptr;        // a coedge's UV curve
  JtkEntity* material = nullptr;  // face, wire, shape
  int reversed = 0, loop_type = 0, sense = 0;

  // geometry
  int degree[2] = {0, 0};
  int count[2] = {0, 0};
  int curve_kind = -1;

  // shapes, pools, groups
  std::vector<int> bindings;
  std::vector<std::vector<float>> primitives;  // vertex values per primitive
  std::vector<float> pool_vertices;
  std::vector<int> indices;
  std::string path;  // a texture image description's file, a reference's path text

  // PMI
  int pmi_id = 0;
  std::vector<std::pair<std::string, std::string>> props;  // properties, user attributes
  int leaders = 0, outlines = 0, glyph_sets = 0;
  double text_height = 0;
  std::string text;                   // a text item's string
  std::vector<JtkEntity*> pmi;        // a node's PMI list, in creation order
  struct association {
    int reason;
    JtkEntity* source;
    JtkEntity* destination;
  };
  std::vector<association> associations;
  JtkEntity* default_view = nullptr;
  std::vector<JtkEntity*> slots, dual_slots;  // dimension / FCF texts, dual texts
  double eye[4] = {0, 0, 0, 0}, eye_position[3] = {0, 0, 0}, target[3] = {0, 0, 0};
  int ref_id = 0, ref_type = 0, path_set = 0;
  JtkEntity* path_list = nullptr;
  std::vector<int> glyph_counts;  // a glyph's vertices per primitive
};

struct jtk_access {
  static jtk_data* of(const JtkRefCounted* e) { return e ? e->d_ : nullptr; }
  template <class T>
  static T* make(int type, const std::string& head);
  // Frees e and gives up what it holds and refers to (freeing what nothing else keeps).
  static void destroy(JtkEntity* e);
  // Frees e alone (reset).
  static void discard(JtkEntity* e);
};

// Text forms shared by the call log and the dump.
std::string jtk_num(double v);
std::string jtk_fnum(float v);
std::string jtk_quote(const std::string& text);
std::string jtk_ref(const JtkRefCounted* e);  // "#<ordinal>" or "null"
std::string jtk_class_name(int type);
// PMI entity types (what createPMI makes), and the entity types a reference may carry.
int jtk_is_pmi(int type);
int jtk_reference_type_ok(int type);
// A reference's path as getPath gives it.
std::string jtk_reference_path(const jtk_data* d);

// One toolkit call: looks up armed faults when made, appends to the call log when done.
// Arguments go to the log in short form (arrays by count) and to the entity record in full.
class jtk_call {
 public:
  jtk_call(const char* method, const JtkRefCounted* self = nullptr);
  jtk_call(const jtk_call&) = delete;
  jtk_call& operator=(const jtk_call&) = delete;
  ~jtk_call();
  int fired() const { return fired_; }
  int armed() const { return armed_result_; }
  jtk_call& i(int v);
  jtk_call& l(long v);
  jtk_call& d(double v);
  jtk_call& f(float v);
  jtk_call& e(const JtkRefCounted* v);
  jtk_call& s(const std::string& text);
  jtk_call& dv(const double* v, int n);
  jtk_call& fv(const float* v, int n);
  jtk_call& iv(const int* v, int n);
  // Entities in brackets, "#<ordinal>" each ("null" for a null array).
  jtk_call& ev(const JtkRefCounted* const* v, int n);
  // Records the call on `on` (its full arguments).
  void record(const JtkRefCounted* on);
  int done(int result);
  // Ends a query that answers a double.
  double done_value(double result);
  template <class T>
  T* made(T* e) {
    finish(jtk_ref(e));
    return e;
  }
  template <class T>
  T* none() {
    finish("null");
    return nullptr;
  }

 private:
  void add(const std::string& brief, const std::string& full);
  void finish(const std::string& result);
  jtk_call_record rec_;
  int fired_ = 0;
  int armed_result_ = 0;
  int finished_ = 0;
  std::string method_, full_;
};

// A setter of one integer field: logged, recorded on self and 1; or the armed fault, the
// field unchanged. A getter of one: logged, the field or the armed fault.
int jtk_set_int(const char* method, const JtkRefCounted* self, int& field, int value);
int jtk_get_int(const char* method, const JtkRefCounted* self, int field);

int jtk_xt_units();  // -1 until set
// Whether a part may take the body tag: units set, a positive tag, a live body.
int jtk_xt_body_ok(int tag);
int jtk_file_version();

// Registry of live entities, by ordinal.
std::map<int, JtkEntity*>& jtk_live();
int jtk_next_ordinal();
int jtk_next_node_index();
// Frees e when its last reference went.
void jtk_release(JtkEntity* e);

// Attaches child to parent as a parent link: refused (0) for null, itself, or a child that
// has a parent already unless shared (materials, pools). 1 after the link is made.
int jtk_attach(JtkEntity* parent, JtkEntity* child, int shared);
// Undoes a parent link (the child loses the parent's reference).
void jtk_detach(JtkEntity* parent, JtkEntity* child);
// A reference without a parent link (instanced nodes, list entries, a group's shape).
void jtk_refer(JtkEntity* from, JtkEntity* to);
// Gives up such a reference (to may be freed).
void jtk_unrefer(JtkEntity* from, JtkEntity* to);

template <class T>
T* jtk_access::make(int type, const std::string& head) {
  T* e = new T();
  e->d_ = new jtk_data();
  e->d_->ordinal = jtk_next_ordinal();
  e->d_->type = type;
  e->d_->self = e;
  e->d_->head = head;
  jtk_live()[e->d_->ordinal] = e;
  return e;
}
