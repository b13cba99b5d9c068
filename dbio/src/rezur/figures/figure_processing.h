#pragma once
// Figure processing shared by the figure passes: the figure map file that renames figures
// or turns them into external references.

#include <string>
#include <vector>

// The loaded figure map: keys (figure names or converted paths) and their mapped names, in
// file order. Each name holds at most 255 characters.
struct figure_map {
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// [out] map (emptied first). Only with figure mapping on (read_options.figure_mapping > 0):
// QV_PATTERN_MAP_FILE names the file and sets the mapping mode 1, else QV_EXTREF_MAP_FILE
// names it and sets mode 2 (the choice logged once per run). Each line other than "*" holds
// a key and its mapped name separated by white space; lines of at most 512 characters are
// read, and a line without two words is passed over. Neither variable set, or a file that
// cannot be opened: error lines, the run's error flag, map left empty. 0 loaded, -1 not.
int read_figure_map_file(figure_map* map);
// [out] mapped: the value of the first key equal to name. 0, or -1 when none (untouched).
int lookup_figure_map(const figure_map& map, const std::string& name, std::string& mapped);
// Empties the map.
void free_figure_map(figure_map* map);

struct gco_block;
struct gco_slot;
struct gco_transform;

// The figure pass with procedural solids off: every figure detail (a live detail without
// members) is named by its TAG (a STOCKNO text takes over with routed geometry on), mapped
// through the figure map, found along QV_REZUR_SEARCH_PATH and read with read_rezur_part;
// each of its instances is then replaced by a copy of the figure's entities placed by the
// instance (scale times matrix, then translation), layer-shifted by the instance's layer,
// coloured by layer_colours (256 entries, may be null) and named by the figure path. The
// detail and its instances leave the block (record freed, header type 0, id -1). A figure
// in other units is scaled to the part's first. A figure that is not found, refused as
// recursive or reads empty leaves its detail and instances as they are. Recursive: its
// path is the part's master name or that of a part whose pass is further out, or its
// folder is being read further out. Only the slots the block holds when the pass starts
// are looked at, so details that come in with a figure's entities are never read again.
// 0, or -1 when a mapped external figure file named under QV_EXTREF_PATH is missing (pass
// ended there). With drawing-figure conversion on (read_options.convert_draw_nfig), a
// figure whose detail is in the drawing realm is first moved onto its drawing
// (transform_nfig_to_draw) and all its entities join the drawing realm; with it on, the
// model entities of any exploded figure that are not members become members ('g'). A
// model cross-hatch is placed by transform_model_xhatch, or like every other entity when
// it lacks its orientation attribute.
int find_and_read_nfig_parts(gco_block* block, const int* layer_colours);

// 1 when the slot is standalone (grouping flag 'n') and a point, conic, string, text,
// pcurve, dimension2 or cross-hatch (types 1, 2, 3, 4, 6, 37, 38); 0 otherwise (also for a
// null slot or one without a header).
int is_2d_drawing_entity(const gco_slot* slot);
// Moves the model geometry of a figure block onto its drawing. One scan in index order:
// the last drawing with exactly one view is chosen, with the view that names it and is its
// first view (seen after it); standalone model entities that is_2d_drawing_entity accepts
// are counted, the other standalone model entities and every drawing-realm entity are
// hidden (id -1) for the rest of the call. With something counted and both drawing and
// view chosen, the block is transformed (transform_gco_block) so that each point p goes
// to model_to_draw p (the view's matrix by rows, times p as a column) plus (view model
// origin - drawing minimum extent) in x and y. Hidden entities get their ids back.
// Returns the block transform's result (a sum over the entities, the drawing and the view
// themselves refused with -1 each); -1 when nothing was transformed (block untouched but
// for the log); 1 when memory runs out ("Error performing malloc - memory problem").
int transform_nfig_to_draw(gco_block* fig);
// Places a model cross-hatch by the instance transform T (p M + T) and the orientation H
// of its MODEL_XHATCH_ORIENT attribute (code 31101, exactly 10 reals, the first nine H by
// rows): each hatch line end (x, y, 0) becomes (x, y, 0) (M H^T) + T, of which x and y are
// kept; then every attribute of that code is removed. Without such an attribute (or for a
// slot that is no cross-hatch) nothing changes. Returns 0.
int transform_model_xhatch(gco_block* block, int index, const gco_transform& T);
// The figure name attribute (code 11001, "set") of the slot: replaced or added. 0, or the
// result of adding it.
int set_figure_name_attr(gco_block* block, int index, const char* name);
