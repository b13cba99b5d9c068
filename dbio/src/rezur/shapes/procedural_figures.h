#pragma once
// The figure pass with procedural solids on: figure details keep their instances and get
// the figure part's entities as members, procedural shapes are generated from each
// figure's procedure file around its route lines, and piping or HVAC library parts are
// generated from their procedure file alone. Also the plant design look-up that the
// design header runs.
//
// Conventions shared here:
// - A figure detail is a live slot (id 0 or more) of type 35 with no members; its slot id
//   is the figure's MIPTR and its TAG the figure's REZUR name. Its instances are the
//   dittos naming its slot.
// - A removed detail or instance keeps its place: record freed, header type 0, id -1.
// - Messages go to the run log; paths are joined with '/'.

#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "gco/block.h"

// Attribute codes of routed figures.
constexpr int ATTR_CODE_EXTENDED_NFIG = 44444;
constexpr int ATTR_CODE_STOCKNO_TAG = 47010;
constexpr int ATTR_CODE_ROUTE_LINE = 47106;
constexpr int ATTR_CODE_STOCKNO = 47108;
constexpr int ATTR_CODE_PROCEDURE_NAME = 47129;
constexpr int ATTR_CODE_PLIST = 47130;
constexpr int ATTR_CODE_PARENT_NFIG_MIPTR = 160309;
constexpr int ATTR_CODE_NLINE_CNODE_MIPTRS = 170209;

// At most this many route lines per figure, parameter values per detail, and members
// that the NFIG report adds to one detail.
constexpr int kNfigRouteLineMax = 100;
constexpr int kNfigParameterMax = 20;
constexpr int kExtendedNfigMemberMax = 1000;

// The plant design look-up (plant_design_files_lookup). 0 or -1.
int locate_plant_design_files();

// The figure pass of a part read with procedural solids or a library part mode on.
// [in/out] block: the part's entities. part_path: the part as given to read_rezur_part.
// layer_colours is not used by this pass. Library mode: 0 (also when no procedure file
// exists), -1 when the path names no procedure file or generation fails. Otherwise 0, or
// -1 when a scratch block cannot be made (details handled so far stay as left).
int process_procedural_solids(gco_block* block, const char* part_path, const int* layer_colours);

// Route lines of the figure detail at detail_index: strings with a valueless property
// 47106 whose NLINE_CNODE_MIPTRS name a point whose PARENT_NFIG_MIPTR holds the detail's
// MIPTR; each once, in the order found, at most kNfigRouteLineMax. [out] count, lines.
// 0, or -1 with count 0 when the slot is not a figure detail.
int collect_nfig_route_lines(gco_block* block, int detail_index, int* count, std::vector<int>& lines);
// [out] values of the detail's last real-valued PLIST attribute (at most 20), count (0
// when none or the slot is not a live detail).
void get_nfig_parameter_values(gco_block* block, int detail_index, int* count, double values[20]);
// [out] text of the detail's last text attribute 47129. 0, or -1 when none (untouched).
int get_nfig_procedure_name(gco_block* block, int detail_index, std::string& text);
// Members from the NFIG report of the part (<temp folder><part base name>.figReport): the
// first unmapped block of the detail's MIPTR lists the ids whose standalone entities join
// the detail (grouping flag 'g'); with any, the detail gets EXTENDED_NFIG. Always 0.
int add_extended_nfig_geometry(gco_block* block, int detail_index);

// Stock-number name of a figure detail: the text of its STOCKNO attribute when it is not
// empty, not only '.' and ' ', and differs from name. [in/out] name. 0 replaced, -1 not.
int apply_stockno_figure_name(gco_block* block, int detail_index, std::string& name);
// Figure part folder for a converted figure path: relative names along list (a folder
// holding "_pd"), then the name itself; "/"-names under the root. [out] found (the name,
// with the root for an absolute one, when not found). 1 found, -1 not found (always for
// an empty name).
int find_rezur_part(const char* name, const search_path_list& list, std::string& found);
