#include "gco/records/expression.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/record_helpers.h"

gco::expression* create_expression(int mode, int type, const char* expression, double value,
                                   double lower_limit, double upper_limit) {
  const char* name = "create_expression";
  if (mode == 3600 && !expression) {
    print_gco_error(GCO_ERR_NULL, name);
    return nullptr;
  }
  if (mode != 0 && mode != -1 && mode != 3600) print_gco_error(GCO_ERR_CREATE, name);
  gco::expression* e = new (std::nothrow) gco::expression();
  if (!e) {
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  if (mode != 3600) return e;
  e->type = type;
  e->value = value;
  e->lower_limit = lower_limit;
  e->upper_limit = upper_limit;
  if (!(e->expression = gco_dup_text(expression))) {
    delete e;
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  return e;
}

gco::expression* copy_expression(gco::expression** src) {
  if (!src || !*src || (*src)->rec_type != GCO_EXPRESSION) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_expression");
    return nullptr;
  }
  const gco::expression* s = *src;
  return create_expression(3600, s->type, s->expression, s->value, s->lower_limit, s->upper_limit);
}

void free_expression(gco::expression** e) {
  if (!e || !*e) return;
  gco_free_text(&(*e)->expression);
  delete *e;
  *e = nullptr;
}

void dump_gco_expression(const gco::expression* e) {
  if (!e) return;
  progress_info("----------- GCO EXPRESSION OBJECT STRUCTURE ----------\n");
  if (e->type != 0)
    progress_info("<int>    rd->type = %d (Integer Value)\n", e->type);
  else
    progress_info("<int>    rd->type = %d (Real Value)\n", e->type);
  progress_info("<char*>  rd->expression = '%s' \n", e->expression ? e->expression : "");
  progress_info("<double> rd->value = %f\n", e->value);
  progress_info("<double> rd->lower_limit = %f\n", e->lower_limit);
  progress_info("<double> rd->upper_limit = %f\n", e->upper_limit);
}
