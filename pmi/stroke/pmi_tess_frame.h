#pragma once
// The exported PMI text frame classes. PMITessFrame_GCO knows the fonts and strokes single
// characters; PMITessNoteFrame_GCO lays a note's text out and strokes it character by
// character. Results go to the caller's buffers: `ends` holds 0 and then, per polyline,
// the running point count at its end (continuing from the value already last in it);
// `points` x and y per point, in the note's plane and in length units. Ends are 16-bit: a
// character that would take the count past 32767 points is not drawn. Neither class owns
// memory. Their members and virtual tables are exported by the programs that link them.

#include "pmi/stroke/pmi_records.h"

#define PMI_EXPORT __attribute__((visibility("default")))

class Generic_Float_Buffer;
class Generic_Short_Buffer;

class PMI_EXPORT PMITessFrame_GCO {
 public:
  PMITessFrame_GCO();
  explicit PMITessFrame_GCO(const PMIAttrGeneric* attributes);
  PMITessFrame_GCO(const PMITessFrame_GCO& other);
  virtual ~PMITessFrame_GCO();
  PMITessFrame_GCO& operator=(const PMITessFrame_GCO& other);

  // Strokes the frame's text; 1.
  virtual int createPolylines(Generic_Short_Buffer& ends, Generic_Float_Buffer& points) = 0;

  const PMIAttrGeneric* attributes = nullptr;  // not owned; may be null
  int font_id = 1;                             // set by the owner before stroking

  // The glyph strokers. pos: pen position in character widths, advanced by the call;
  // height, width: character size in length units; yoff: the character's base in
  // character heights; scale: shrink about the glyph's centre (0.7 inside circles).
  // Return 1 when a glyph was drawn, 0 when only the pen moved (a blank), -1 with an
  // error line when nothing was drawn (the pen stays).
 protected:
  // A GCO character code through its unicode value, in the loaded font of the id or the
  // default font; a missing glyph draws the unfilled square.
  int _getPolylineForGcoChar(int code, int font, float& pos, float height, float width, Generic_Short_Buffer& ends,
                             Generic_Float_Buffer& points, float yoff, float scale);
  // A character code as it is, in the loaded font of the id, else built-in font 9 (id 9)
  // or 1 (any other id), codes 32-127.
  int _getPolylineForSymbol2(int code, int font, float& pos, float height, float width, Generic_Short_Buffer& ends,
                             Generic_Float_Buffer& points, float yoff, float scale);
  // The first UTF-8 character of text, as _getPolylineForGcoChar chooses its font.
  int _getPolylineForUTF8(const char* text, int font, float& pos, float height, float width,
                          Generic_Short_Buffer& ends, Generic_Float_Buffer& points, float yoff, float scale);
};

class PMI_EXPORT PMITessNoteFrame_GCO : public PMITessFrame_GCO {
 public:
  explicit PMITessNoteFrame_GCO(const PMIAttrNote& note);
  PMITessNoteFrame_GCO(const PMIAttrNote& note, const PMIAttrGeneric* attributes);
  PMITessNoteFrame_GCO(const PMITessNoteFrame_GCO& other);
  ~PMITessNoteFrame_GCO() override;
  PMITessNoteFrame_GCO& operator=(const PMITessNoteFrame_GCO& other);

  // Strokes the note's text inside its frame; always 1 (characters that fail are left
  // out). A note without text, or with a size that gives no finite layout, draws nothing.
  int createPolylines(Generic_Short_Buffer& ends, Generic_Float_Buffer& points) override;

  const PMIAttrNote* note = nullptr;  // not owned
};
