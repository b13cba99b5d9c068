/*
 * Builds, copies, frees and prints the operation history of a CSG solid. Copying a history that
 * has operations goes through the 2800 form of create_csol, which duplicates the arrays, so the
 * copy can be freed independently of its source. The printer walks the triples in execution order:
 * words_of supplies the verb and joining word, while operand_text describes each operand and asks
 * operand_word for the entity type found in the block.
 */
#include "gco/records/csol.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/psol.h"
#include "gco/records/record_helpers.h"

namespace {
const char* const kCreate = "create_csol";

gco::csol* empty_history() {
  gco::csol* c = new (std::nothrow) gco::csol();
  if (!c) print_gco_error(GCO_ERR_ALLOC, kCreate);
  return c;
}

// A copy of n values into an array of room values (the rest zero), or null.
int32_t* copy_with_room(const int32_t* a, int n, int room) {
  int32_t* c = new (std::nothrow) int32_t[(size_t)room];
  if (!c) return nullptr;
  // Zeroing the whole array first leaves the spare entries at zero: for two operations, six ints
  // go into room for nine and the last triple stays 0, 0, 0.
  std::memset(c, 0, sizeof(int32_t) * (size_t)room);
  if (n > 0) std::memcpy(c, a, sizeof(int32_t) * (size_t)n);
  return c;
}

struct oper_words {
  const char* op;
  const char* link;
  bool swapped;  // the second operand is printed first
};

// For swapped codes the sentence names operand2 first: code 3 with operands A and B reads
// "Subtract B from A". A code without a case still prints, as "Unknown A and B".
oper_words words_of(int code) {
  switch (code) {
    case 0:
      return {"Null", "", false};
    case 1:
      return {"Union", "with", false};
    case 2:
      return {"Intersect", "with", false};
    case 3:
      return {"Subtract", "from", true};
    case 4:
    case 5:
      return {"Split", "using", true};
    case 6:
      return {"Assemble", "with", false};
    case 11:
      return {"Fillet", "using", false};
    case 12:
      return {"Draft", "using", false};
    case 13:
      return {"Chamfer", "using", false};
    case 14:
      return {"Shell", "using", false};
    case 18:
    case 19:
      return {"Sew", "into", false};
    case 20:
      return {"Until", "", false};
    case 28:
      return {"Thick", "using", false};
    case 30:
      return {"Transform", "using", false};
    case 100:
      return {"Add Hole Feature to", "using", false};
    case 101:
      return {"Add Slot Feature to", "using", false};
    case 102:
      return {"Add Groove Feature to", "using", false};
    case 103:
      return {"Add Pocket Feature to", "using", false};
    case 104:
      return {"Add Boss Feature to", "using", false};
    case 105:
      return {"Add Pad Feature to", "using", false};
    case 106:
      return {"Add User Defined Feature to", "using", false};
    case 107:
      return {"Instance", "using", false};
    default:
      return {"Unknown", "and", false};
  }
}

// The word of an entity used as an operand; for primitives that refer to another solid
// the id to print becomes the referenced one.
const char* operand_word(gco_block* block, int id, int* shown_id) {
  *shown_id = id;
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header) return "unknown";
  switch (s->header->type) {
    case GCO_PSURFACE:
      return "surface";
    case GCO_PLANE:
      return "plane";
    case GCO_FACE:
      return "face";
    case GCO_OSOLID: {
      const auto* b = static_cast<const gco::bsolid*>(s->record);
      // Only the first shell's face count is looked at. A null record or one without shells gets
      // the plural wording.
      return b && b->nshells > 0 && b->nfaces && b->nfaces[0] == 1 ? "trimmed surface"
                                                                   : "linked surfaces";
    }
    case GCO_PSOL: {
      const auto* p = static_cast<const gco::psol*>(s->record);
      if (!p) return "unknown";
      // These two kinds print the id held in prim_id instead of the operand's own, which is why
      // operand_text prints shown and not operand.
      if (p->kind == 14 || p->kind == 15) *shown_id = p->prim_id;
      return psol_kind_word(p->kind);
    }
    case GCO_CYLINDER:
      return "cylinder";
    case GCO_CONE:
      return "cone";
    case GCO_SPHERE:
      return "sphere";
    case GCO_TORUS:
      return "torus";
    case GCO_DETAIL:
      return "macro";
    default:
      return "unknown";
  }
}

// The sign selects the wording: -2 gives "result of operation 2", 7 gives "gco id 7 cylinder" when
// that slot holds a cylinder, and 0 gives an empty text. The ids are resolved at print time, so
// the wording follows the block's current contents.
std::string operand_text(gco_block* block, int operand) {
  if (operand == 0) return "";
  char buf[96];
  if (operand < 0) {
    std::snprintf(buf, sizeof buf, "result of operation %d", -operand);
  } else {
    int shown = operand;
    const char* word = operand_word(block, operand, &shown);
    std::snprintf(buf, sizeof buf, "gco id %d %s", shown, word);
  }
  return buf;
}
}  // namespace

gco::csol* create_csol(int mode) {
  int m = gco_mode16(mode);
  // A refused mode is reported but still yields an empty record, so a non-null result does not
  // show that the mode was accepted.
  if (m != 0 && m != -1) print_gco_error(GCO_ERR_CREATE, kCreate);
  return empty_history();
}

gco::csol* create_csol(int mode, int n_opers, const int32_t* opers, const int32_t* oper_ids,
                       int n_breps, const int32_t* brep_ids) {
  if (gco_mode16(mode) != 2800) return create_csol(mode);
  // Checked before anything is allocated, so this exit has nothing to release. A null array is
  // accepted as long as its count is 0.
  if (n_opers < 0 || n_breps < 0 || (n_opers > 0 && (!opers || !oper_ids)) ||
      (n_breps > 0 && !brep_ids)) {
    print_gco_error(GCO_ERR_NULL, kCreate);
    return nullptr;
  }
  gco::csol* c = empty_history();
  if (!c) return nullptr;
  c->n_opers = n_opers;
  // Both arrays are allocated even for zero operations, with room for one triple and one id,
  // whereas the empty history leaves them null.
  c->opers = copy_with_room(opers, 3 * n_opers, 3 * (n_opers + 1));
  c->oper_ids = copy_with_room(oper_ids, n_opers, n_opers + 1);
  bool ok = c->opers && c->oper_ids;
  if (n_breps > 0) {
    c->brep_ids = gco_dup_ints(brep_ids, n_breps);
    c->n_breps = n_breps;
    ok = ok && c->brep_ids;
  }
  // Allocation failures are gathered in ok and handled once. free_csol takes the partly filled
  // record and nulls c, so the return below hands back null.
  if (!ok) {
    free_csol(&c);
    print_gco_error(GCO_ERR_ALLOC, kCreate);
  }
  return c;
}

gco::csol* copy_csol(gco::csol** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_csol");
    return nullptr;
  }
  const gco::csol* s = *src;
  // Without operations the B-rep ids are not carried over either. When the create step fails, its
  // own message comes before the one from this routine.
  gco::csol* c = s->n_opers > 0
                     ? create_csol(2800, s->n_opers, s->opers, s->oper_ids, s->n_breps, s->brep_ids)
                     : create_csol(0);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_csol");
  return c;
}

void free_csol(gco::csol** c) {
  if (!c || !*c) return;
  gco_free_ints(&(*c)->opers);
  gco_free_ints(&(*c)->oper_ids);
  gco_free_ints(&(*c)->brep_ids);
  delete *c;
  *c = nullptr;
}

void dump_gco_csol(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  const gco::csol* c = nullptr;
  if (slot && slot->header && slot->header->type == GCO_CSOL)
    c = static_cast<const gco::csol*>(slot->record);
  // Arrays are required only where their count is above 0, so an empty history still prints its
  // headings. oper_ids is not tested because the listing does not read it.
  if (!c || (c->n_opers > 0 && !c->opers) || (c->n_breps > 0 && !c->brep_ids)) {
    progress_error("Error - entity is not a CSG solid\n");
    return;
  }
  progress_info("----------- CSG Solid history definition -----------\n");
  if (c->n_opers > 1) progress_info("There are %d operations\n", c->n_opers);
  for (int i = 0; i < c->n_opers; ++i) {
    const int32_t* op = c->opers + 3 * i;
    std::string a = operand_text(block, op[1]);
    // A lone operation with code 0 stands for a bare primitive, so its second operand is not
    // described. In a longer history, code 0 prints as an ordinary "Null" line.
    if (c->n_opers == 1 && op[0] == 0) {
      progress_info("Single primitive %s\n", a.c_str());
      continue;
    }
    std::string b = operand_text(block, op[2]);
    oper_words w = words_of(op[0]);
    char label[32];
    std::snprintf(label, sizeof label, "Oper %-3d", i + 1);
    // Operations are numbered from 1 to match the negative operands: a later operand of -1 refers
    // to the line labelled "Oper 1".
    progress_info("%8s %s %s %s %s\n", label, w.op, w.swapped ? b.c_str() : a.c_str(), w.link,
                  w.swapped ? a.c_str() : b.c_str());
  }
  progress_info("----------- CSG Solid history end ------------------\n \n");
  progress_info("Number of corresponding BREP solids : %d : IDS : ", c->n_breps);
  for (int i = 0; i < c->n_breps; ++i) progress_info("%d ", c->brep_ids[i]);
  progress_info("\n");
}
