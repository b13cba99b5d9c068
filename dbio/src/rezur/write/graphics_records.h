#pragma once
// The graphics structure of a part being closed: standard views, sheets, drawings, views,
// their orientations, display records and viewports, coordinate planes and the root record
// that names them, written into the graphics index (LF4) and graphics data (LF5) under the
// numbers the drawing and view set-up handed out. Everything works on c4x_current_part.

#include <string>
#include <vector>

struct gco_block;

namespace rezur_write {

// Sub-records of the graphics records. Each returns 0, or -1 when a buffer cannot grow.
int dw_srec5056(int field, int n, const double* reals);
int dw_srec5088(int field, int n, const int* words);
int dw_srec5120(int n, const int* words);
int dw_srec5184(int n, const int* words);
int dw_srec5216(int field, double real);
int dw_srec5280(const int words[6]);
int dw_srec5312(const int words[4]);
int dw_srec5344(const double reals[3]);
int dw_srec5408(const double reals[6]);
int dw_srec5504(int field, const double reals[4]);
int dw_srec5536(int n, const int* words);
int dw_srec5600(double real);
int dw_srec5664(int n, const int* words);
int dw_srec_words(int code, int n, const int* words);

// Ends a graphics record: its entry, the record into LF5, the entry into LF4. The record's
// number, or -1.
int dw_close_graphics_4x(int kind, int flag);
// Appends the header (length, number) and the record buffer to LF5. 0 or -1.
int dw_write_graphics(int number);
// Appends an entry to LF4. 0, or -1 with "dw_write_gmi failed\n".
int dw_write_gmi(const unsigned char entry[16]);

// Name texts: drawing, view and coordinate-plane mappings of the characters.
std::string drawing_name_form_4x(const char* name);
std::string view_name_form_4x(const char* name);
std::string cpl_name_form_4x(const char* name);
// Packs the characters into text words in the current precision (single: code + 128, two
// to a word; double: a word each; a 0 character and the fill stay 0).
std::vector<int> pack_name_words_4x(const std::string& text);
// A coordinate-plane name (at most 20 characters) as text words; *count its characters.
void pack_cpl_name_4x(const char* name, std::vector<int>& words, int* count);

// Record writers (each a whole graphics record; -1 on any failure).
int add_init_106_std();
int add_init_107();
int add_init_108_std();
int add_init_112_std();
int add_init_102_model();
int add_init_102(gco_block* block, int drawing);
int add_init_103(int drawing);
int add_init_104_default(int drawing, int view);
int add_init_104(gco_block* block, int drawing, int view);
int add_init_106(int sheet, int drawing, int view, const double m[9]);
int add_init_108(int a, int f1, int f2, int f3, int b, int f4, int link);
int add_init_109();
int add_init_viewport(int a, int w, int display_link, int owner_link, int previous);
int add_init_112(int field, const double reals[12]);
int add_init_100_model(int first_cpl);
int add_init_100(int first_cpl, gco_block* block);

// The whole graphics structure of the current part. 0 or -1.
int add_init_records_4x(gco_block* block);

// The smallest power of two not below c4x_max_coord, at most 32768 (1 up to 1).
void round_max_coord_4x();

}  // namespace rezur_write
