/*
 * Creates, copies, frees and prints the small heap object that describes what a slot holds.
 * Creation runs through a mode switch that decides which arguments are used, and copying goes
 * through the same switch before adding the realm id, which the switch does not take. A created or
 * copied header belongs to the caller until it is freed, and freeing also clears the caller's
 * pointer.
 */
#include "gco/entity_header.h"

#include <new>

#include "framework/run_log.h"
#include "gco/block.h"

entity_header* create_entity_header(int mode, int type, int layer, char realm, char status_flag,
                                    char visible, char subordinate) {
  // The non-throwing new makes the null test below meaningful, and the member defaults leave a
  // mode 0 header all zero.
  entity_header* h = new (std::nothrow) entity_header();
  if (!h) {
    print_gco_error(GCO_ERR_ALLOC, "create_entity_header");
    return nullptr;
  }
  switch (mode) {
    case 0:
      break;
    case 600:
      h->type = (int8_t)type;
      h->layer = layer;
      h->realm = realm;
      h->status_flag = status_flag;
      h->visible = visible;
      h->subordinate = subordinate;
      break;
    case -1:
    case 601:
      // Mode -1 ignores the type argument; both modes give a visible, standalone model entity on
      // layer 0.
      h->type = (int8_t)(mode == -1 ? GCO_POINT : type);
      h->realm = 'm';
      h->status_flag = 'y';
      h->visible = 'y';
      h->subordinate = 'n';
      break;
    default:
      // The caller still gets a header; type 17 names no entity, so nothing treats it as one.
      print_gco_error(GCO_ERR_CREATE, "create_entity_header");
      h->type = 17;
      break;
  }
  return h;
}

entity_header* copy_entity_header(entity_header** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_entity_header");
    return nullptr;
  }
  const entity_header* s = *src;
  // A source of type 0 is copied as an empty header, so its layer, realm and flags are not carried
  // over, but its realm id is.
  entity_header* h = s->type == 0 ? create_entity_header(0)
                                  : create_entity_header(600, s->type, s->layer, s->realm,
                                                         s->status_flag, s->visible, s->subordinate);
  if (h) h->realm_id = s->realm_id;
  return h;
}

void free_entity_header(entity_header** header) {
  if (!header || !*header) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_entity_header");
    return;
  }
  delete *header;
  *header = nullptr;
}

int dump_gco_header(const entity_header* hd) {
  if (!hd) return -1;
  progress_info("----------- GCO HEADER OBJECT STRUCTURE -----------\n");
  progress_info("<int>\t hd->entity_type = %d\n", (int)hd->type);
  progress_info("<long>\t hd->layer_number = %d\n", hd->layer);
  progress_info("<char>\t hd->realm = %c\n", hd->realm);
  progress_info("<int>\t hd->realm_id = '%d'\n", hd->realm_id);
  progress_info("<char>\t hd->status = '%c'\n", hd->status_flag);
  progress_info("<char>\t hd->visible = '%c'\n", hd->visible);
  progress_info("<char>\t hd->usage = %c\n", hd->subordinate);
  progress_info("---------------------- END ---------------------------\n");
  return 0;
}
