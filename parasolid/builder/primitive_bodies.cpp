// Primitive solids to kernel bodies: the dispatch by kind, the analytic solids with their
// hollow forms, the scratch B-rep kinds and the face colour.

#include "parasolid/builder/primitive_bodies.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "brep/shapes/block_pyramid_brep.h"
#include "framework/run_log.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/contour_ps.h"
#include "parasolid/bridge/primitive_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/bridge/sweep_ps.h"
#include "parasolid/builder/fsol_body.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kMinAxisSquared = 1e-9;  // kernel units squared
constexpr double kSolidInnerRadius = 1e-6;  // GCO units: below it the solid form

// Returns -1 so that a caller can print and leave in one statement. The text goes through "%s" and
// is not read as a format itself.
int fail(const char* message) {
  progress_error("%s", message);
  return -1;
}

// A null result covers an empty slot as well as a record of another type; the dispatch then works
// with kind 0 and reports it as unsupported.
const gco::psol* psol_of(const gco_slot* slot) {
  if (!slot || !slot->record) return nullptr;
  const gco::psol* p = static_cast<const gco::psol*>(slot->record);
  return p->rec_type == GCO_PSOL ? p : nullptr;
}

// The primitive data is read as gco::prot without looking at kind, so this is meant for the
// sphere, cylinder, cone and torus writers, which the dispatch calls for kinds 1, 3, 4 and 5.
const gco::prot* prot_of(const gco_slot* slot) {
  const gco::psol* p = psol_of(slot);
  return p && p->prim ? static_cast<const gco::prot*>(p->prim) : nullptr;
}

// Tags of 0 or below are passed over, so clean-up code can name things that were never made. The
// kernel's error is dropped because the callers are already reporting their own.
void delete_tag(int tag) {
  int err = 0;
  if (tag > 0) DELENT(&tag, &err);
}

// The texts of one hollow form's steps.
struct hollow_messages {
  const char* subtraction;
  // Printed when the subtraction succeeded but did not leave exactly one body.
  const char* processing;
  const char* identification;
  const char* identification_tag;
  // Printed when the hollow body was found but the entity that held it could not be deleted.
  const char* clean_up;
};

// Subtracts `inner` from *outer: on success *outer is the one body left. On any failure
// every body and list this step made or held is deleted, *outer is -1 and -1 returned.
int hollow_out(int* outer, int inner, const hollow_messages& m) {
  // SUBBYS takes its tools as a list, so the single inner body is wrapped in one. From here on
  // this function owns both bodies, whatever the outcome.
  int tools = 0;
  if (create_tag_list_ps(&inner, 1, &tools) != 0) {
    delete_tag(inner);
    delete_tag(*outer);
    *outer = -1;
    return -1;
  }
  int result = 0, count = 0, err = 0;
  SUBBYS(outer, &tools, &result, &count, &err);
  // The tool list is no longer needed on either path. Deleting it does not delete the inner body,
  // which is why the failure branch removes that separately.
  delete_tag(tools);
  if (err != 0) {
    // Nothing was used up: both bodies are still there.
    delete_tag(inner);
    delete_tag(*outer);
    *outer = -1;
    return fail(m.subtraction);
  }
  // Used once the subtraction has consumed its inputs: what remains are the bodies under result,
  // so these are looked up and deleted before result itself. It has its own error variable, and
  // extra_list is a list the caller already holds, or 0.
  auto give_up = [&](const char* message, int extra_list) {
    int cls = PSK_CLASS_BODY, bodies = 0, n = 0, e = 0, first = 1;
    IDCOEN(&result, &cls, &bodies, &n, &e);
    if (e == 0 && n > 0) {
      std::vector<int> tags(static_cast<size_t>(n));
      GTTGLI(&bodies, &first, &n, tags.data(), &e);
      if (e == 0)
        for (int t : tags) delete_tag(t);
    }
    delete_tag(bodies);
    delete_tag(extra_list);
    delete_tag(result);
    *outer = -1;
    return fail(message);
  };
  if (count != 1) return give_up(m.processing, 0);
  int cls = PSK_CLASS_BODY, bodies = 0, n = 0, first = 1, one = 1, hollow = 0;
  IDCOEN(&result, &cls, &bodies, &n, &err);
  if (err != 0) return give_up(m.identification, 0);
  // One tag is enough, since the count was checked to be 1 above.
  GTTGLI(&bodies, &first, &one, &hollow, &err);
  if (err != 0 || hollow <= 0) return give_up(m.identification_tag, bodies);
  delete_tag(bodies);
  // Only the entity that holds the body goes; the body stays alive and is handed to the caller
  // through *outer.
  DELENT(&result, &err);
  if (err != 0) {
    delete_tag(hollow);
    *outer = -1;
    return fail(m.clean_up);
  }
  *outer = hollow;
  return 0;
}

// Base point and axis of a rotational primitive in kernel units. [out] unit axis, length.
// false when the axis is shorter than the kernel takes.
bool kernel_axis(const gco::prot* r, double base[3], double unit[3], double* length) {
  const double s = ps_length_scale;
  double a[3], sq = 0.0;
  for (int k = 0; k < 3; ++k) {
    base[k] = r->base_point[k] / s;
    a[k] = (r->top_point[k] - r->base_point[k]) / s;
    sq += a[k] * a[k];
  }
  // Written as a negated >= so that a NaN coordinate is refused too. With a scale of 1000, an axis
  // of 0.03 gives 9e-10 and is refused, while 0.04 gives 1.6e-9 and passes. The test also keeps
  // the division below away from zero.
  if (!(sq >= kMinAxisSquared)) return false;
  *length = std::sqrt(sq);
  for (int k = 0; k < 3; ++k) unit[k] = a[k] / *length;
  return true;
}

// Writes slot 0 of a scratch B-rep as a solid and releases the block.
int write_scratch_solid(gco_block* scratch, int* body) {
  // The block is released whether or not the write succeeded, so callers must not release or use
  // it afterwards. The solid has to be in slot 0.
  const int rc = wr_brep_solid_ps(scratch, 0, body);
  release_scratch_block(scratch);
  return rc;
}

}  // namespace

const char* primitive_kind_name(int kind) {
  switch (kind) {
    case 1: return "sphere primitive";
    case 2: return "pppd primitive";
    case 3: return "cylinder primitive";
    case 4: return "cone primitive";
    case 5: return "torus primitive";
    case 6: return "vase primitive";
    case 7: return "pipe primitive";
    case 8: return "prism primitive";
    case 9: return "pyramid primitive";
    case 11: return "close primitive";
    case 12: return "offset primitive";
    case 13: return "project primitive";
    case 14: return "volume primitive";
    case 15: return "isolated primitive";
    case 27: return "sweep primitive";
    default: return "unknown primitive";
  }
}

int wr_primitive_solid_ps(gco_block* block, int solid_id, int* body, std::string* kind_name) {
  // The attribute definitions are made on first use and must exist before the colour step, which
  // looks its definition up by name.
  if (ps_attdef_colour == 0) define_ps_attributes();
  const gco::psol* p = psol_of(gco_slot_at(block, solid_id));
  // Filled in before the build, so the caller can name the primitive even when the build fails.
  if (kind_name) *kind_name = primitive_kind_name(p ? p->kind : 0);
  *body = 0;
  const int status = build_primitive_body_ps(block, solid_id, body);
  if (status != 0) return status;
  // Status 0 alone does not prove there is a body: a sweep that returns 0 with no bodies leaves
  // *body at -1. The colour's own status is not passed on, so a body without its colour still
  // counts as written.
  if (*body > 0) attach_primitive_colour_ps(*body, block, solid_id);
  return 0;
}

int build_primitive_body_ps(gco_block* block, int solid_id, int* body) {
  *body = -1;
  gco_slot* slot = gco_slot_at(block, solid_id);
  const gco::psol* p = psol_of(slot);
  const int kind = p ? p->kind : 0;
  auto unsupported = [&]() {
    progress_error("Error - unsupported primitive %d\n", kind);
    return -1;
  };
  switch (kind) {
    case 1:
    case 3:
    case 4:
    case 5: {
      const int rc = kind == 1   ? sphere_prim_to_ps(slot, body)
                     : kind == 3 ? cylinder_prim_to_ps(slot, body)
                     : kind == 4 ? cone_prim_to_ps(slot, body)
                                 : torus_prim_to_ps(slot, body);
      if (rc != 0) return -1;
      // The four analytic kinds get their moniker attributes here, and that call's status becomes
      // the result of the build.
      return add_body_moniker_attrs_ps(*body);
    }
    case 2: return pppd_prim_to_ps(slot, body);
    case 7: return pipe_prim_to_ps(slot, block, body);
    case 9: return pyramid_prim_to_ps(slot, block, body);
    case 12: return offset_prim_to_ps(slot, block, body);
    case 13: return project_prim_to_ps(slot, block, body);
    case 11: {
      const int rc = close_prim_to_ps(slot, block, body);
      // The message is printed for any failure of this kind, but the caller gets the writer's own
      // code and not the -1 of the lambda.
      if (rc != 0) unsupported();
      return rc;
    }
    case 6:
    case 8: {
      std::vector<int> bodies;
      int count = 0;
      const int rc = kind == 6 ? rotational_sweep_to_ps(slot, block, &count, &bodies)
                               : linear_sweep_to_ps(slot, block, &count, &bodies);
      if (count > 1)
        progress_error("ERROR : > 1 solid prism primitive %d not supported \n", solid_id);
      // *body is still -1 from the start of the function and is replaced only by the first body of
      // a successful sweep.
      if (rc == 0 && count > 0 && !bodies.empty()) *body = bodies[0];
      return rc;
    }
    case 14: {
      // A reference to no B-rep solid, or a write that made no body, is a failure.
      if (gco_slot_type(block, p->prim_id) != GCO_BSOLID ||
          wr_brep_solid_ps(block, p->prim_id, body) != 0 || *body <= 0) {
        *body = -1;
        return fail("volume entity write failed\n");
      }
      return 0;
    }
    case 15: {
      // As with kind 14, the geometry lies in another slot of the same block, named by prim_id. A
      // slot of any other type becomes null and ends in the failure branch.
      gco_slot* fsol = gco_slot_type(block, p->prim_id) == GCO_FSOL
                           ? gco_slot_at(block, p->prim_id)
                           : nullptr;
      std::vector<int> bodies;
      int count = 0;
      if (!fsol || isolated_fsol_to_ps(fsol, &count, &bodies) != 0 || bodies.empty() ||
          bodies[0] <= 0) {
        *body = -1;
        return fail("isolated solid entity write failed\n");
      }
      if (count > 1) progress_error("ERROR : facetted solid split to faces not supported \n");
      *body = bodies[0];
      return 0;
    }
    default: return unsupported();
  }
}

// radius2 is the outer radius and radius1 the inner one. The outer cylinder is made first and is
// the whole result unless radius1 reaches the limit, which is compared in GCO units before
// scaling.
int cylinder_prim_to_ps(const gco_slot* slot, int* body) {
  *body = -1;
  const gco::prot* r = prot_of(slot);
  double base[3], axis[3], h = 0.0;
  if (!r || !kernel_axis(r, base, axis, &h))
    return fail("Error in cylinder definition - zero height\n");
  const double radius = r->radius2 / ps_length_scale;
  int outer = 0, err = 0;
  CRCYSO(base, axis, &radius, &h, &outer, &err);
  if (err != 0) return fail("Error in cylinder creation\n");
  *body = outer;
  if (r->radius1 < kSolidInnerRadius) return 0;
  // The inner cylinder reaches 5% of the length beyond each end.
  const double inner_radius = r->radius1 / ps_length_scale, inner_h = 1.1 * h;
  double inner_base[3];
  for (int k = 0; k < 3; ++k)
    inner_base[k] = (1.05 * r->base_point[k] - 0.05 * r->top_point[k]) / ps_length_scale;
  int inner = 0;
  CRCYSO(inner_base, axis, &inner_radius, &inner_h, &inner, &err);
  if (err != 0) {
    delete_tag(outer);
    *body = -1;
    return fail("Error in inner cylinder creation\n");
  }
  static const hollow_messages kMessages = {
      "Error in subtraction for hollow cylinder\n",
      "Error in hollow cylinder processing\n", "Error in identification of hollow cylinder\n",
      "Error in identification of hollow cylinder tag\n", "Error in clean-up for hollow cylinder\n"};
  // hollow_out deletes the outer body on failure and sets outer to -1, so *body has to be taken
  // from outer again in both cases.
  const int rc = hollow_out(&outer, inner, kMessages);
  *body = outer;
  return rc;
}

int sphere_prim_to_ps(const gco_slot* slot, int* body) {
  *body = -1;
  const gco::prot* r = prot_of(slot);
  if (!r) return fail("Error in sphere creation\n");
  double centre[3];
  for (int k = 0; k < 3; ++k) centre[k] = r->base_point[k] / ps_length_scale;
  const double radius = r->radius2 / ps_length_scale;
  int outer = 0, err = 0;
  CRSPSO(centre, &radius, &outer, &err);
  if (err != 0) return fail("Error in sphere creation\n");
  *body = outer;
  if (r->radius1 < kSolidInnerRadius) return 0;
  // Both spheres share one centre, so the inner one needs no lengthening as the cylinder's does:
  // it leaves a closed cavity.
  const double inner_radius = r->radius1 / ps_length_scale;
  int inner = 0;
  CRSPSO(centre, &inner_radius, &inner, &err);
  if (err != 0) {
    delete_tag(outer);
    *body = -1;
    return fail("Error in inner sphere creation\n");
  }
  static const hollow_messages kMessages = {
      "Error in subtraction for hollow sphere\n",
      "Error in hollow sphere processing\n", "Error in identification of hollow sphere\n",
      "Error in identification of hollow sphere tag\n", "Error in clean-up for hollow sphere\n"};
  const int rc = hollow_out(&outer, inner, kMessages);
  *body = outer;
  return rc;
}

int torus_prim_to_ps(const gco_slot* slot, int* body) {
  *body = -1;
  const gco::prot* r = prot_of(slot);
  double centre[3], axis[3], length = 0.0;
  if (!r || !kernel_axis(r, centre, axis, &length))
    return fail("Error in torus definition - degerate axis vector\n");
  // Here radius1 is the large radius, from the centre to the middle of the tube, and radius2 the
  // tube's own; neither means a hollow form. The axis gives only the direction, and its length is
  // used for nothing but the check above.
  const double big = r->radius1 / ps_length_scale, small = r->radius2 / ps_length_scale;
  int made = 0, err = 0;
  CRTOSO(centre, axis, &big, &small, &made, &err);
  if (err != 0) return fail("Error in torus creation\n");
  *body = made;
  return 0;
}

int cone_prim_to_ps(const gco_slot* slot, int* body) {
  *body = -1;
  const gco::prot* r = prot_of(slot);
  double base[3], axis[3], h = 0.0;
  if (!r || !kernel_axis(r, base, axis, &h)) return fail("Error in cone definition - zero height\n");
  // radius1 belongs to the base point's end and radius2 to the top point's end.
  const double r0 = r->radius1 / ps_length_scale, r1 = r->radius2 / ps_length_scale;
  int made = 0, err = 0;
  CRCOSO(base, axis, &r0, &r1, &h, &made, &err);
  if (err != 0) return fail("Error in cone creation\n");
  *body = made;
  return 0;
}

int pppd_prim_to_ps(const gco_slot* slot, int* body) {
  *body = -1;
  gco_block scratch;
  if (block_to_brep(slot, &scratch) != 0) return -1;
  return write_scratch_solid(&scratch, body);
}

int pyramid_prim_to_ps(const gco_slot* slot, gco_block* block, int* body) {
  *body = -1;
  const gco::psol* p = psol_of(slot);
  const gco::pprmd* pyramid = p && p->kind == 9 ? static_cast<const gco::pprmd*>(p->prim) : nullptr;
  // The contour curves are brought together at their ends in the caller's block before the B-rep
  // is built from them. The count is tested first, so a negative one never reaches that call.
  if (!pyramid || pyramid->n_curves < 0 ||
      fix_pcurve_coincident_ends(pyramid->n_curves, pyramid->curve_ids, block) != 0)
    return fail("Error in contour curves for pyramid primitive\n");
  gco_block scratch;
  if (pyramid_to_brep(slot, block, &scratch) != 0) return -1;
  const int rc = write_scratch_solid(&scratch, body);
  if (rc == 0) progress_write("Pyramid solid construction successful\n");
  return rc;
}

int attach_primitive_colour_ps(int body, gco_block* block, int solid_id) {
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  int32_t kind = 0, value = 0;
  // A solid without a colour, or with one of another kind than 100, is an ordinary case: it
  // returns 0 and leaves the body as it is.
  if (get_colour_attr(block, solid_id, &kind, &value) != 0 || kind != 100) {
    if (debug)
      progress_info("INFO : Non zero retcode or non-rgb colour from get_gco_data_colour for "
                    "body %d\n",
                    solid_id);
    return 0;
  }
  static const char kName[] = "SDL/ZUDO_COLOUR";
  // The kernel takes the name with an explicit length, so the terminating zero is left out: 15
  // characters.
  const int length = static_cast<int>(sizeof kName - 1);
  int def = 0, err = 0;
  ENDFNM(kName, &length, &def, &err);
  if (err != 0 || def == 0) {
    progress_error("ERROR : %d attempting to get COLOUR attribute tag\n", err);
    return 0;
  }
  int rgb[3];
  util_unpack_rgb(value, rgb);
  // The kernel attribute holds reals from 0 to 1, so 255, 51, 0 becomes 1.0, 0.2, 0.0.
  const double reals[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
  if (debug) {
    progress_info("INFO : Body (PS tag %d), has colour attributes attached\n", body);
    progress_info("INFO :   RGB values %d %d %d\n", rgb[0], rgb[1], rgb[2]);
    progress_info("INFO :      (%f %f %f)\n", reals[0], reals[1], reals[2]);
  }
  int cls = PSK_CLASS_FACE, list = 0, count = 0;
  // The colour is attached face by face and not to the body, so the faces are collected first.
  IDCOEN(&body, &cls, &list, &count, &err);
  if (err != 0) {
    progress_error("  Error %d in idcoen call for faces\n", err);
    return err;
  }
  std::vector<int> faces(count > 0 ? static_cast<size_t>(count) : 0);
  int first = 1;
  if (count > 0) GTTGLI(&list, &first, &count, faces.data(), &err);
  // Deleted before the error test, so the list is released on both paths; the face tags have been
  // copied out by then.
  delete_tag(list);
  if (err != 0) return err;
  const int none = 0, three = 3;
  for (int face : faces) {
    int e = 0;
    // The attribute carries no integers, three reals and no texts, hence the zero counts with null
    // pointers.
    CREATT(&face, &def, &none, nullptr, &three, reals, &none, nullptr, nullptr, &e);
    if (e != 0) {
      progress_error("ERROR : %d attaching face colour attribute\n", e);
      // A face that fails is reported and the others still get their colour; the function returns
      // 0 all the same.
      continue;
    }
    if (debug) progress_info("INFO : Face (PS tag %d), has colour attributes attached\n", face);
  }
  return 0;
}
