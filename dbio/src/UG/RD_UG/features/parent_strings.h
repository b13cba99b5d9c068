#pragma once
// Reference kinds of NX feature parents. NX names every reference of a feature with a free
// role text ("Tool Body", " Face  f" ...); the feature-history readers compare the kind of
// that text against these numbers. The names are those the user parent-type file uses.

enum parent_kind {
  PARENT_NONE = 0,  // unrecognised
  PARENT_TOOL_BODY = 1,
  PARENT_TARGET_BODY = 2,
  PARENT_BLEND_DEF_EDGE = 3,
  PARENT_CHAMFER_DEF_EDGE = 4,  // also general edge references
  PARENT_BOSS_PARMS = 5,
  PARENT_EXTRUDED_REF = 6,
  PARENT_TRIM_FACE = 7,
  PARENT_RPO_TARGET = 8,
  PARENT_EID_REFS = 9,
  PARENT_PLANAR_FACE = 10,
  PARENT_SWEEP_GUIDE = 11,
  PARENT_PLACEMENT_FACE = 12,
  PARENT_ROTATION_AXIS = 13,
  PARENT_FACE_REF = 14,
  PARENT_SMART_POINT = 15,
  PARENT_PIERCED_FACE = 16,
  PARENT_MIRROR_PLANE = 17,
  PARENT_EDGE_REF = 18,
  PARENT_RETAINED = 19,
  PARENT_SUBDIV_CURVE = 20,
  PARENT_ATTACHMENT_FACE = 21,
  PARENT_SELECT_FACES = 22,  // the user file has no name for it
};

// The reference kind (0-22) of a feature parent string, which is left unchanged (null reads
// as ""). In turn: the first of the fixed prefixes it begins with (case and blanks exact);
// else, with QVL_PARENT_TYPE_FILE naming a file, a non-zero get_parent_type_code answer;
// else, unless QVL_NO_EXTRA_LOGIC is set, a search of its lower-cased text for target (2),
// tool (1), edge (3 with blend, 4 with chamfer, else 18), face (7 with trim, 16 with pierce,
// 21 with attach, else 14). 0 when nothing matched. Trace lines "<FEAT> - ..." go to the
// debug printer with QVL_DEBUG set; the unrecognised-string warning goes there without it too.
int classify_parent_string(const char* parent_string);
