#pragma once
// Entity records of the part being written: the first records of the entity data and the
// matrix table, opening and closing an entity record with its index entry, sub-record
// frames, tag packing and line fonts. Everything works on c4x_current_part.

#include <cstdint>

#include "dbio/src/rezur/write/c4x_part.h"

struct entity_header;
struct gco_block;

namespace rezur_write {

// The first entity-data record (index number 0, one short 4000 sub-record 3100, 0, 1);
// sets record_words. 0 or -1 (short write).
int c4x_init_lf2(c4x_part* part);
// The six standard matrix records; sets matrix_count to 7. 0 or -1.
int c4x_init_lf3(c4x_part* part);

// Starts an entity record: clears the record buffer.
void dw_open_entity_4x();
// Closes the sub-record in the sub-record buffer into the entity record with its frame.
// 0; -1 when the record buffer cannot grow, when the data passes 65535 words (the frame's
// length word), or in a single-precision part when the record would pass 32767 words (its
// header word): then nothing is appended.
int dw_add_srec(int code);
// Word position in the entity data of the next word appended to the entity record.
int dw_record_position();

// Fills a 16-byte index entry. Tag: up to six characters, or null for none.
void dw_pack_mi(unsigned char entry[16], int kind, int layer, int flag_a, int flag_b, int flag_c,
                int usage, int flag_d, int form, int flag_e, int flag_f, int value_g,
                int32_t record_position, int word, int drawing_flag, int view_flag, int view_number,
                const char* tag);
// Two words of three base-40 digits each.
void dw_pack_tag(const char* tag, int words[2]);
// Writes the record header and the record buffer to the entity data at record_words. 0 or
// -1 (short write, or a record length its header cannot hold; nothing is written then).
int dw_close_entity(c4x_part* part, int index_number);
// Appends an index entry. 0 or -1 ("database full - dw_write_pmi failed\n" at the index
// limit, "dw_write_pmi failed\n" on a short write).
int dw_write_pmi(c4x_part* part, const unsigned char entry[16]);
// Ends the entity record: writes it and its index entry. The entity's index number, or -1
// (also for a matrix record number outside 0-65535, before anything is written).
int dw_close_entity_4x(int kind, const entity_header* header, int matrix_record, const char* tag);

// The line-font sub-record of a font of the table (1-7): the result of dw_srec96, or -1
// for a font not in the table.
int dw_font_4x(int font);

// Realm data of the entity (a view-dependent entity's owner number becomes its view's
// sequence number). 0, or -1 when its drawing or view is not among the part's.
int dw_realm_4x(int gco_id, gco_block* block, int count);
// Visibility data of the entity from its visibility attributes. 0 or -1.
int dw_vis_4x(int gco_id, gco_block* block, int count);

}  // namespace rezur_write
