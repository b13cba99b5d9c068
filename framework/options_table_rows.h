#pragma once
// Row groups of the options table that several programs' tables show with the same texts
// and conditions. Each table calls them in its own order; everything around them is the
// table's own.

#include <string>

// The frame above the rows: the system information and the column heads, or in an XML log
// with the options switch on, the opening tag of the options section (section 3).
void print_options_table_head();
// The start and end tags of the XML options section go straight to the file: they are not
// messages of any class.
void write_options_xml_line(const char* line);

// mask ... confirm: the run switches, PMI stroking and the confirm file.
void print_run_switch_rows(const std::string& mask_file_name);
// The draft rows (the named-draft row only with draft_name_row), then the selection and
// struct_read rows.
void print_draft_selection_rows(bool draft_name_row);
// max no. err's ... ent_messages: error limit, assembly naming, paths and analysis.
void print_assembly_path_rows();
// Figure mapping ... design_attr: mapping, B-rep checks, simplification, tessellation and
// attribute files.
void print_mapping_brep_rows();
// The Prepare Solid row of the NX read leg.
void print_prepare_solid_rows();
// force_cont, soltol, edge_tol and soldiags: the solid facetting rows.
void print_solid_facet_rows();
