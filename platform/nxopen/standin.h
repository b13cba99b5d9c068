#pragma once
// Host and test interface of the NX stand-in: reset, release and customer defaults, fixture
// objects, fault injection, the call log, the session report and the part file reader. Only
// tests, testsupport/ and platform/nxopen/tools include this header.

#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

// Ends the session if one runs, closes every part and clears faults, the call log, the
// memory ledger, customer defaults, fail texts and the release. Tags keep counting.
void nxk_reset();
// The release text (UF_get_release) and its syslog version lines ("UGII_MAJOR_VERSION 9";
// a number below 0 leaves its line out), written when the session starts. By default the
// release the suite targets: "NX V2506", version 2506.0.0.
void nxk_set_release(const char* text, int major, int minor, int subminor);
// Sets (value non-null) or unsets a customer default.
void nxk_set_customer_default(const char* name, const char* value);
// A fixture object of `type`/`subtype` in `part` with its creation defaults (work layer,
// default colour, font, width). 0, 990001, or 990008 for a type the stand-in does not keep
// or a subtype outside 0-254.
int nxk_make_object(tag_t part, int type, int subtype, tag_t* object);
// A feature set (a feature of kind 61, "FEATURE_SET") in `part` holding `n` features of the
// part in order. 0, 990001, or 990008 for a member that is no feature of the part.
int nxk_make_feature_set(tag_t part, const tag_t* features, int n, tag_t* set);
// An explosion of `part`'s assembly shown in `views` (views of the part), moving each
// component (its path of instances, the first an instance of `part`) to its position (4 x 4 by
// rows, last row 0 0 0 and a positive value). 0, 990001, 990002 for a view that is none,
// 990008 for another part's view or instance, a bad position or a component twice.
struct nxk_explosion_fixture_comp {
  std::vector<tag_t> path;
  double position[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
int nxk_make_explosion(tag_t part, const std::vector<tag_t>& views,
                       const std::vector<nxk_explosion_fixture_comp>& comps, tag_t* explosion);
// Sets a part occurrence's layer option (-1 its own part's layers, else a layer 1-256;
// session only). The details listing of a component shows a "Layer" line only for -1.
// 0, 990002 for anything but a part occurrence, 990008 for another option.
int nxk_set_component_layer_option(tag_t component, int option);
// A section line fixture (uf_drawings.h) and its segments, in the part of its parent view.
struct nxk_sxseg_fixture {
  int type = 3;          // UF_DRAW_SXSEG_*
  tag_t curve = 0;       // a line or arc of the part, or 0
  double start[3] = {0, 0, 0};
  double end[3] = {0, 0, 0};
};
struct nxk_sxline_fixture {
  int type = 1;          // UF_DRAW_*_SXLINE
  tag_t parent = 0;      // the parent view
  std::vector<tag_t> views;  // its section views
  std::vector<nxk_sxseg_fixture> segments;  // at least one
  int leg1 = 0;          // revolved: the segments of the first leg (the rest are the second)
  double step_dir[3] = {1, 0, 0};
  double arrow_dir[3] = {0, 1, 0};
  double rotation_point[3] = {0, 0, 0};  // revolved
  double arrowhead_length = 5, arrowhead_angle = 30, arrow_length = 10, border_to_arrow = 2;
  int arrow_style = 1;   // 1-3
  int status = 0;        // 0-10, answered as given
};
// Makes the section line and its segments (drafting records, prt_format.md). 0, 990001,
// 990002 for views or curves of the wrong type, 990008 for another part's or values out of
// range (nothing made).
int nxk_make_sxline(const nxk_sxline_fixture& fixture, tag_t* sxline);
// A mirror set (a feature of kind 63, "MIRROR_SET") in `part`: plane a datum plane (197) or
// plane (46), parents the features it mirrors, members the features it made (features of
// the part, none twice). 0, 990001, or 990008 for an argument that is none of these.
int nxk_make_mirror_set(tag_t part, tag_t plane, const tag_t* parents, int n_parents,
                        const tag_t* members, int n_members, tag_t* set);
// Retires a face or edge: it stops being alive and `successor` (an alive face or edge of the
// same kind and part) answers for it (UF_MODL_ask_alive_face, _edge). 0, 990001, 990010,
// 990002 (kinds differ or no face or edge), 990008 (itself or another part).
int nxk_retire(tag_t object, tag_t successor);
// Writes the object-type names (nx_object_type_names) as "#define UF_<name> <value>" lines
// to <base_dir>/ugopen/uf_object_types.h (the folder made if need be), beside the file and
// then renamed over it. 0, 990008 for no folder, or 990004 when it cannot be written.
int nxk_write_type_file(const char* base_dir);
// A master cut (a feature of kind 352, "MASTER_CUT") in `part` sectioning view `view` (of the
// part) with target bodies `targets` (solid bodies of the part). 0, 990001, 990002 for a
// view or target of the wrong type, 990008 for another part's or no targets.
int nxk_make_master_cut(tag_t part, tag_t view, const tag_t* targets, int n, tag_t* feature);
// A section cut of view `view` as a part holds one: the CUT feature of the view
// ("CUT_<view>(<number>)"), directly followed by "COPY_BODY_CUT(<number>)", whose body is a
// copy of the first target standing for the cut body, then the master cut
// "MASTER_CUT(<number>)" of the view and targets. 0 with the master cut, the errors of
// nxk_make_master_cut, 990008 for a number outside 1 to 999999999, 990012 for a number a
// section cut of the part holds already; nothing is made on an error.
int nxk_make_section_cut(tag_t part, tag_t view, const tag_t* targets, int n, int number,
                         tag_t* master_cut);
// A hole package of `part` (HolePackageBuilder reads it): hole type 0 general, 1 drill size,
// 2 screw clearance, 3 threaded; depth limit 0 value, 1 until selected, 2 until next, 3
// through body; `depth` the hole's depth as an expression text (as UF_MODL_create_exp_tag
// takes it); a threaded hole also its thread depth and thread size (printable, at most 132
// characters), others null. 0, 990001, 990008 for another value, a missing or extra text,
// 990011/990012 for an expression; nothing is made on an error.
int nxk_make_hole_package(tag_t part, int type, int depth_limit, const char* depth,
                          const char* thread_depth, const char* thread_size, tag_t* feature);
namespace NXOpen {
namespace Annotations {
class HoleCalloutSettingsBuilder;
}
}  // namespace NXOpen
// Makes a dimension a PMI dimension (types.md, "PMI dimensions"; saved as R7I): its
// builder's measurement method (0-99; 9 hole callout), the objects it is associated with
// besides its datums' (objects of its part), and a copy of its hole callout settings (null:
// none). 0, 990001, 990010, 990002 for no dimension, 990008 for a method out of range,
// another part's object or the dimension itself, a feature type twice, a type out of range,
// a text over 132 bytes, more than 100 of anything, or a dimension whose C++ wrapper exists.
int nxk_set_pmi_dimension(tag_t dimension, int method, const std::vector<tag_t>& objects,
                          const NXOpen::Annotations::HoleCalloutSettingsBuilder* settings);
// A fixture feature of `kind` in `part` on `body` (a solid body of the part; 0: none), its
// inputs objects of the part, as types.md holds them: 71 FACE_BLEND (the radius expression,
// the first set's faces, the second set's; reals the first set's size), 72 SUBDIVIDE_FACE
// (the face, the curves; projection type and vector), 420 FLANGE (its own faces, then the
// attachment face; reals the own count), 421 THRU_CURVE (its curves; no reals), 472
// TRIM_SHT (its own faces, then its trimming objects; reals the own count). 0, 990001,
// or 990008 for another kind, another part's object or inputs and settings that do not fit.
int nxk_make_body_feature(tag_t part, int kind, tag_t body, const std::vector<tag_t>& inputs,
                          const std::vector<double>& reals, tag_t* feature);
// Fixture settings of an extrusion or solid revolution, as NX reports sweeps the stand-in
// does not make (session only, never saved): `n_exps` of its expressions (an extrusion's
// taper, limits, offsets; a revolution's limits, offsets) given by
// UF_MODL_ask_exps_of_feature (-1 all); `texts` (extrusions only: up to five, in that
// order; "" keeps its own) what UF_MODL_ask_extrusion gives instead of its expressions'
// texts; `region_point` (null: none) a region it reports; `extra_curves` (curves of its
// part) reported after its own profile curves. 0, 990001, 990002 for another feature or
// objects that are not curves of its part, 990008 for a count or texts out of range.
int nxk_set_sweep_fixture(tag_t feature, int n_exps, const std::vector<std::string>& texts,
                          const double* region_point, const std::vector<tag_t>& extra_curves);
// Fixture curves of a sweep (kinds 5, 28, 29, 35, 47, 48; session only, never saved), as NX
// reports sweeps the stand-in does not make: UF_MODL_ask_sweep_curves gives `profile`
// (curves of its part; empty: its own) in place of its own profile curves and `guides`
// (curves or datum axes of its part) after its own guides. 0, 990001, 990002 for another
// feature or objects that do not fit.
int nxk_set_sweep_curves_fixture(tag_t feature, const std::vector<tag_t>& profile, const std::vector<tag_t>& guides);
// Fixture references of a feature (session only, never saved): UF_MODL_ask_references_of_features
// gives refs[i] with role text roles[i] after its own references (objects of its part, no
// expressions, not itself, while alive; one already named keeps its first role). 0, 990001,
// 990002 for no feature or an object that does not fit, 990008 for counts that differ, the
// feature itself, or a role empty or over 132 bytes.
int nxk_set_feature_refs_fixture(tag_t feature, const std::vector<tag_t>& refs, const std::vector<std::string>& roles);
// Locks (1) or unlocks (0) an attribute title of an object.
int nxk_set_attribute_lock(tag_t object, const char* title, int locked);

// Fault injection. The k-th call of `routine` from now (k >= 1), or every call from the k-th
// when `every` is non-zero, changes nothing, zeroes its outputs and returns `status`. A
// "Class::Member" routine throws NXOpen::NXException(status) instead. 0, or 990008 for k < 1.
int nxk_fault(const char* routine, int k, int status, int every);
// Every call of `routine` whose first tag argument is `tag` returns `status`.
int nxk_fault_tag(const char* routine, tag_t tag, int status);
// Arms faults from text "ROUTINE:k:status[:every],..." (NXK_FAULTS arms the first session of
// a process). 0, or 990008 (nothing armed) when the text is malformed.
int nxk_fault_spec(const char* spec);
void nxk_clear_faults();

// Answers. The next call of `routine` gives `values` in place of what it computes (each
// routine's header says what its values are; armed answers are used in order). 0, or 990008
// for a routine that takes no answers or values of the wrong count.
int nxk_answer(const char* routine, const std::vector<double>& values);
void nxk_clear_answers();

// The kernel stand-in body of an NX body object (70/0). 0, 990001, 990002.
int nxk_body_ps_tag(tag_t body, int* ps_body);
// 1 when a part occurrence is hidden in its root part's current work view
// (HideComponentBuilder), 0 when not,
// -1 for a tag that is no part occurrence.
int nxk_component_hidden(tag_t component);

// One record per call.
struct nxk_call_record {
  int sequence = 0;     // from 1 after a reset
  std::string routine;  // e.g. "UF_PART_save" or "Session::Parts"
  std::string args;     // arguments; object tags as "#<pid>", part tags as "part<n>"
  int status = 0;
  int injected = 0;     // 1 when an armed fault answered
  int answered = 0;     // 1 when an armed answer replaced the computed one
};
const std::vector<nxk_call_record>& nxk_calls();
// A line per call: "<seq> <routine>(<args>) -> <status>[ injected]". NXK_CALL_LOG=file
// appends the same lines to the file.
std::string nxk_call_log_text();
void nxk_clear_calls();

// The session's count (" interactive" after it in an interactive session), open parts,
// unfreed memory, bad frees, lists, iterators, builders, evaluators, display state,
// tolerances, WCS, features whose suppression changed since their part was opened
// ("partN suppression changed #pid ...", only when there are any) and the current kernel
// partition: one item a line in a fixed order.
std::string nxk_session_report();

// A record of a part file (prt_format.md): its kind ("NXKPRT", "PART", "O", ...) and its
// words (strings decoded).
struct nxk_prt_record {
  std::string kind;
  std::vector<std::string> fields;
};
// Reads and checks part file `path`. 0 with the records, 990004 missing, 990006 invalid
// (*fault says what was wrong and on which line; no records).
int nxk_read_part_file(const char* path, std::vector<nxk_prt_record>* records,
                       std::string* fault);
// The same on a text in memory.
int nxk_read_part_text(const std::string& text, std::vector<nxk_prt_record>* records,
                       std::string* fault);

// Test fixture: dimension `dimension` (type 26) reports `subtype` (0-254) from then on, as
// NX dimensions of kinds the stand-in cannot make do; such a part is not saved. 0, 990001,
// 990002 for no dimension, 990008 for a subtype out of range.
int nxk_set_dimension_subtype(tag_t dimension, int subtype);

// ---- copied bodies ----
// An EXTRACT_BODY feature in body's part: a copy of solid or sheet body `body` (its parent,
// referenced as "Tool Body") as it stands, placed at the next feature sequence number.
// UF_MODL_ask_feat_body gives the copy. 990001 bad tag, 990002 not a body.
int nxk_create_extract_body(tag_t body, tag_t* feature);

// ---- cutting-plane symbols of lightweight sections (cpp/section_symbols.cpp) ----
// What a lightweight section's builder gives for its clip and cutting-plane symbol
// (session only, not saved). Arrow direction 1 towards the plane, else away from it.
struct nxk_section_symbol {
  int show_clip = 1;
  int display = 1;
  std::string text = "A";
  int arrow_direction = 1;
  int two_arrows = 0;
  double text_size = 3.5;
  int text_font = 1;
  double arrowhead_length = 5.0;
};
// Sets the settings of section `section` of `part`. 0, 990001, or 990008 for no such section.
int nxk_set_section_symbol(tag_t part, const char* section, const nxk_section_symbol& symbol);

// ---- stacked associative origins (cpp/stacked_origins.cpp) ----
// Test fixture: drafting object or dimension `annotation`'s origin is stacked on annotation
// `on` of its part (NULL_TAG: no longer) with `alignment` (1 below). From then on, while both
// live, Annotation::HasAssociativeOrigin is true for it and GetAssociativeOrigin answers
// origin type 8, `on` as OffsetAnnotation and the alignment (session only, not saved).
// 0, 990001 bad tag, 990002 not an annotation, 990008 `on` is itself, dead, no annotation
// or of another part.
int nxk_set_stacked_origin(tag_t annotation, tag_t on, int alignment);

// ---- cutting plane symbols (cpp/cutting_plane_symbols.cpp) ----
// Test fixture: drafting object `annotation` wraps as Annotations::CuttingPlaneSymbol from
// then on (session only, not saved). 0, 990001 bad tag, 990002 not a live drafting object,
// 990014 when its wrapper was already made.
int nxk_set_cutting_plane_symbol(tag_t annotation);

// ---- centreline listings (drafting/listing_points.cpp) ----
// Test fixture: the information listing of 3D centreline `centerline` gives only the point
// blocks of `points` from then on: bit 1 "Start", bit 2 "End" (3 both, the default; session
// only). 0, 990001 bad tag, 990002 not a centreline, 990008 points outside 0-3.
int nxk_set_centerline_listing(tag_t centerline, int points);

// ---- interactive session (core/interactive.cpp) ----
// Starts an interactive session as NX does before it calls a module's ufusr: the session
// (UF_initialize) held by NX, so that no UF_terminate of a module ends it or closes a part,
// and part file `part` (null or "": none) opened as the display and work part. 0, 990008
// when a session runs already, or the open's status (no session left running).
int nxk_start_interactive(const char* part);
// 1 in an interactive session.
int nxk_is_interactive();
// Gives loaded part `part` the name NX Manager knows it by: "%" or "@" and more (at most
// NXK_PART_NAME_BUFSIZE - 1 bytes), null or "" none. UF_PART_ask_part_name gives that name;
// UF_PART_ask_part_tag, UF_PART_is_loaded and UF_PART_open take it as well as the file name.
// Session only, never saved. 0, 990001 for no part tag, 990008 for another name, 990012 for
// a name another loaded part has.
int nxk_set_managed_name(tag_t part, const char* name);

// ---- message dialogs (uf_ui.h) ----
// A dialog UF_UI_message_dialog showed: what it was given and the response it gave.
struct nxk_dialog {
  std::string title;
  int title_null = 0;              // 1 for a null title
  int type = 0;                    // UF_UI_MESSAGE_*
  int count = 0;                   // the line count given
  std::vector<std::string> lines;  // count lines, a null line as ""
  std::vector<int> null_lines;     // 1 where the line was null
  int translate = 0;
  int has_buttons = 0;             // 0: no buttons of the caller's (NX shows OK)
  std::string labels[3];           // the caller's buttons: label, "" for a button not shown
  int shown[3] = {0, 0, 0};
  int responses[3] = {0, 0, 0};
  int response = 0;                // what the call gave back
};
const std::vector<nxk_dialog>& nxk_dialogs();
void nxk_clear_dialogs();
// The dialogs as text, a block per dialog (the host's --dialogs file):
// "dialog <n> type <t> count <c> translate <0|1> response <r>", "title <text>" (or
// "title (null)"), "line <i> <text>" (or "line <i> (null)") per line, "button <k> <label>
// <response>" per shown button.
std::string nxk_dialogs_text();

// ---- NX Manager (uf_session.h) ----
// A part NX Manager knows, by its "%" specification: what UF_UGMGR_convert_name_to_cli,
// _decode_part_filename and _ask_part_name_desc give for it, and the loaded part (a file or
// managed name) that UF_UGMGR_ask_part_tag gives for its part number ("" or not loaded: no
// tag).
struct nxk_ugmgr_entry {
  std::string spec;
  std::string cli_name;
  std::string part_number;
  std::string revision;
  std::string file_type;
  std::string file_name;
  std::string db_part_name;
  std::string description;
  std::string loaded_part;
};
// Makes NX Manager active with `rows` (null: inactive, the start). 0, or 990008 (nothing
// changed) for a specification that does not begin with "%", one twice, or a text of
// NXK_PART_NAME_BUFSIZE bytes or more.
int nxk_ugmgr_table(const std::vector<nxk_ugmgr_entry>* rows);
