#pragma once
// Figure definitions and instances, relations, the small sub-records of routed systems and
// the header values of a REZUR entity, decoded from the entity record that the record
// layer (rezur_part_file.h) has open. Types and tags come from the entity loop's table and
// tag decoder (rezur_entity_loop.h).
//
// Conventions shared by the routines here:
// - They read the current part's open record; sub-record searches begin at the record's
//   first sub-record, so the order of calls does not matter. `find` 1 searches the next
//   sub-record of the type, 0 decodes the current one.
// - Integer lists (2304) start with a 16-bit list code, compared as an unsigned 16-bit
//   value: 0xD000 the members of a figure instance, 0x9FFE nested instances, 0x9FFF "make no
//   GCO entity", 1 the members of a relation.
// - A decoder that does not find its sub-record returns -1 and leaves the defaults stated.
// - Reports go to nfig_report_file / relation_report_file (figures/nfig_reports.h) and are
//   skipped while those are null; the reads happen regardless.

#include <string>
#include <vector>

#include "gco/records/detail.h"
#include "gco/records/ditto.h"

// ---- entity header values ------------------------------------------------------------------

// Header values of entity number miptr of the current part. Part header (numbers 0 and 1):
// type 13, layer 0, class 'm', realm 0, flag, visible and grouping 'n', returns 1. Frame
// record: type 16, layer 0, 'm', 0, 'n' 'n' 'n', returns 0 (tag ""). Model entity: type from
// rezur_gco_type, its layer, flag 'n' for bit 3 of the flag word else 'y', visible
// 'n' when blanked else 'y', grouping 'n'; in a kind-4 part class 'd' with the detail byte as
// realm when that byte is not 0 and the view bit is clear, class 'v' with the first view of
// the record's view list (2752) when the view bit is set (the record is then opened and
// closed again), else class 'm' realm 0; returns 0. -1 for other numbers, an unreadable
// index entry, or a view-dependent entity without a readable view list. [out] every
// argument; on -1 they are untouched.
int classify_rezur_entity(int miptr, int* type, int* layer, char* cls, int* realm, char* flag,
                          char* visible, char* grouping, std::string& tag);

// ---- property definitions -------------------------------------------------------------------

// The run's property definitions (codes ascending, names in the same order), filled by the
// part reader when `props` loads them; empty otherwise.
struct rezur_property_definitions {
  std::vector<int> codes;
  std::vector<std::string> names;
};
extern rezur_property_definitions rezur_property_defs;
// [out] name of the code (binary search). 0, or -1 when it has none (name untouched).
int find_property_definition(int code, std::string& name);

// ---- figures and relations ---------------------------------------------------------------

// Figure definition of the open record. [out] *detail: an empty detail (type 35) or null
// when the figure makes none (no-entity marker 0x9FFF; or extended by a 0xD000 list with
// "single_draw" off and either kwq on, which logs "Detail '%s' is an Extended Nfig - not
// required\n", or the figure unmapped with routed grouping off); name: the figure's name.
// 0, or -1 when the name (sub-record 32) cannot be read (*detail null).
int read_figure_detail(gco::detail** detail, std::string& name);
// Figure instance of the open record. [out] *ditto: detail id 0, scale 1 with qolta_fig
// else the first factor of sub-record 64 (1 when absent), matrix the transpose of the
// orientation 224 (nine reals by rows, identity when absent), so p maps to R p + origin,
// translation the origin 1056; null when it makes none (marker; or extended with kwq on or
// unmapped with routed grouping off). name as above. 0, or -1 when the name or the origin
// cannot be read (*ditto null).
int read_figure_instance(gco::ditto** ditto, std::string& name);
// Rest of the instance's NFIG report line after "NFIG MIPTR %d ": NAME, MAPS TO (figure
// mapping on and the map knows the name, its path form or the STOCKNO text), PROPERTY_PAIRS,
// LAYNUM, every property with a definition, UID (miptr > 0 with a positive UID), "\n", then
// " MIPTR %d\n" per positive member of each 0xD000 list and " NESTED CHILD MIPTR %d\n" per
// positive value of each 0x9FFE list. word_count is the record length (the record layer
// bounds every read). [out] name. 0; -1 when the name cannot be read (nothing written) or
// the origin cannot be read (no member lines).
int write_nfig_report_line(std::string& name, int word_count, int miptr);
// Relation of the open record: " CHILD MIPTR %d\n" per positive value of every list with
// code 1; [out] *detail: a detail (type 35) of the last such list's values as they stand, an
// empty detail without one. 0; -1 only when memory runs out (*detail null).
int read_relation_detail(gco::detail** detail, int word_count);

// ---- sub-record decoders -----------------------------------------------------------------

// 128, first word: [out] io (1011 + bits 0-1), connection[4] (1021 + bits 2-4, 5-7, 8-10,
// 11-13, 5..7 giving 1026); value4 and parent: the signed words at bytes 4 and 8 when the
// sub-record holds them, else -1. All -1 when missing (-1 returned).
int decode_cnode_directions(int find, int* io, int connection[4], int* value4, int* parent);
// 672: [out] list: its signed words sorted descending and cut before the first 0 or -1.
// 0, or -1 when missing (list cleared).
int read_cnode_nline_list(int find, std::vector<int>& list);
// 704: [out] first, second: double precision the 32-bit values at bytes 0 and 4, single
// precision the words 0 and 1; -1 for a value the sub-record does not hold. 0, or -1 when
// missing or empty (both -1).
int read_nline_cnode_pair(int find, int* first, int* second);
// 544: double precision the 32-bit value at byte 0 and the one at byte 4 when there are
// two (else 0); single precision word 0 (1 gives -1) and word 1 when there are two (else
// 0). 0, or -1 when missing or too short (both -1).
int read_nline_ntext_pair(int find, int* first, int* second);
// [out] colour: the signed second word of the record's first 96 whose first word is 6.
// 0, or -1 with colour 0 when there is none.
int read_entity_colour_number(int* colour);
// Name of coordinate plane `number`. No plane table is read from parts in this build:
// always -1 (name untouched), so coordinate planes make no axis systems.
int get_cpl_name(int number, std::string& name);
