#pragma once
// Token and code values of the kernel stand-in. The values callers name are the kernel's
// own; the rest (marked "ours") are this stand-in's choices, kept in one place.

// ---- entity classes (IDCOEN, ENENTY second word) ----
constexpr int PSK_CLASS_VERTEX = 5001;
constexpr int PSK_CLASS_EDGE = 5002;
constexpr int PSK_CLASS_LOOP = 5003;
constexpr int PSK_CLASS_FACE = 5004;
constexpr int PSK_CLASS_SHELL = 5005;
constexpr int PSK_CLASS_BODY = 5006;
constexpr int PSK_CLASS_INSTANCE = 5007;
constexpr int PSK_CLASS_ASSEMBLY = 5008;
constexpr int PSK_CLASS_REGION = 5009;  // ours
constexpr int PSK_CLASS_FIN = 5010;
constexpr int PSK_CLASS_POINT = 2001;
constexpr int PSK_CLASS_CURVE = 2002;
constexpr int PSK_CLASS_SURFACE = 2003;
constexpr int PSK_CLASS_TRANSFORM = 2004;
constexpr int PSK_CLASS_LIST = 6002;
constexpr int PSK_CLASS_ATTDEF = 5801;     // ours: an attribute definition entity
constexpr int PSK_CLASS_ATTRIBUTE = 5802;  // ours
constexpr int PSK_CLASS_MARK = 5803;       // ours: a PK roll mark

// ENENTY first word (ours).
constexpr int PSK_ENTY_GEOMETRY = 1001;
constexpr int PSK_ENTY_TOPOLOGY = 5000;
constexpr int PSK_ENTY_LIST = 6000;
constexpr int PSK_ENTY_ATTRIBUTE = 5800;

// ---- lists ----
constexpr int PSK_LIST_INT = 10001;
constexpr int PSK_LIST_REAL = 10002;
constexpr int PSK_LIST_TAG = 10003;
constexpr int PSK_LIST_STRING = 10004;  // ours

// ---- body types (ENBYTY) ----
constexpr int PSK_BODY_SOLID = 5601;
constexpr int PSK_BODY_SHEET = 5602;
constexpr int PSK_BODY_MINIMUM = 5603;
constexpr int PSK_BODY_WIRE = 5604;

// ---- assemblies ----
constexpr int PSK_ASSEMBLY_TYPE = 5051;
constexpr int PSK_INSTANCE_TYPE = 5071;

// ---- curve and surface types (OUTCUR, OUTSUR) ----
constexpr int PSK_CURVE_LINE = 3001;
constexpr int PSK_CURVE_CIRCLE = 3002;
constexpr int PSK_CURVE_ELLIPSE = 3003;
constexpr int PSK_CURVE_INTERSECTION = 3004;
constexpr int PSK_CURVE_BSPLINE = 3005;
constexpr int PSK_CURVE_SP = 3006;
constexpr int PSK_CURVE_CONSTANT_PARAM = 3007;
constexpr int PSK_CURVE_FOREIGN = 3008;
constexpr int PSK_CURVE_TRIMMED = 3009;
constexpr int PSK_SURF_PLANE = 4001;
constexpr int PSK_SURF_CYLINDER = 4002;
constexpr int PSK_SURF_CONE = 4003;
constexpr int PSK_SURF_SPHERE = 4004;
constexpr int PSK_SURF_TORUS = 4005;
constexpr int PSK_SURF_BSPLINE = 4006;
constexpr int PSK_SURF_BLEND = 4007;
constexpr int PSK_SURF_OFFSET = 4008;
constexpr int PSK_SURF_SWEPT = 4009;
constexpr int PSK_SURF_SPUN = 4010;
constexpr int PSK_POINT_TYPE = 2001;  // the one point type

// ---- interface parameters (OUINTP, SEINTP) ----
constexpr int PSK_PARAM_ROLLBACK_SIZE = 5;
constexpr int PSK_PARAM_BINARY_READ = 6;
constexpr int PSK_PARAM_TRANSMIT_VERSION_CHECK = 8;
constexpr int PSK_PARAM_CHECK_GEOMETRY = 10;  // 1: ATTGEO checks (default)
constexpr int PSK_PARAM_11 = 11;
constexpr int PSK_PARAM_NO_CHECK = 12;        // 1: ATTGEO checks nothing

// ---- session behaviours ----
constexpr int PSK_BEHAVIOUR_SEW = 25841;

// ---- CRTOBY ----
constexpr int PSK_CRTOBY_SOLID = 15201;
constexpr int PSK_CRTOBY_CLOSED_BY_EXTRA_FACES = 15202;
constexpr int PSK_CRTOBY_WIRE = 15203;
constexpr int PSK_CRTOBY_OK = 15101;
// 15102-15116: the fault states, in the order the topology builder checks them.

// ---- roll marks ----
constexpr int PSK_MARK_GOTO_TOKEN = 26290;

// ---- error codes (error word of KI routines, result of PK routines) ----
constexpr int PSK_ERR_NONE = 0;
constexpr int PSK_ERR_NO_CURVE = 96;          // no geometry attached (rubber face, bare edge)
constexpr int PSK_ERR_BAD_TOKEN = 120;
constexpr int PSK_ERR_OUT_OF_MEMORY = 901;
constexpr int PSK_ERR_BAD_TRANSMIT = 922;
constexpr int PSK_ERR_NOT_STARTED = 931;
constexpr int PSK_ERR_RUNNING = 932;
constexpr int PSK_ERR_BAD_GEOMETRY = 999;     // geometry fails the attach checks
constexpr int PSK_ERR_BAD_TAG = 9001;          // ours: not a live entity (or a stale tag)
constexpr int PSK_ERR_WRONG_CLASS = 9002;      // ours
constexpr int PSK_ERR_UNSUPPORTED = 9003;      // ours: not available in this build or environment
constexpr int PSK_ERR_BAD_LIST_INDEX = 9004;   // ours: position or list type out of range
constexpr int PSK_ERR_ABORTED = 9006;          // ours

// ---- session environments (psk_start_session) ----
constexpr int PSK_ENV_PS = 0;  // a kernel session of our own: interface roll marks work
constexpr int PSK_ENV_NX = 1;  // inside the NX stand-in: ROLSMK fails, PK marks are used
constexpr int PSK_ENV_JT = 2;  // inside the JT stand-in: as NX

// ---- points, curves, transforms (geom/curves) ----
// ---- end points and curves ----

// ---- surfaces (geom/surfaces) ----
// Surface kinds kept internally (OUTSUR reports 4001-4006, 4009, 4010; a lofted surface
// is made as a B-surface).
// CRLFPS: the token of a ruled loft (with count 2, then 1 before and 0 after it).
constexpr int PSK_LOFT_RULED = 13711;
// B-surface properties (OUBSPS, OUBSSU, OUBSFA lists): periodic, in u, in v.
constexpr int PSK_BSURF_PERIODIC = 13701;
constexpr int PSK_BSURF_PERIODIC_U = 13717;
constexpr int PSK_BSURF_PERIODIC_V = 13718;
// Errors of surface creation and read-out.
constexpr int PSK_ERR_SURF_ANGLE = 1;              // cone angle not in (0, pi/2) by size
constexpr int PSK_ERR_SURF_RADII_BOTH_0 = 3;       // torus with both radii 0
constexpr int PSK_ERR_DISCONTINUOUS_SURFACE = 129; // interior knot with a position or tangent break
constexpr int PSK_ERR_SURF_ORDER = 132;            // order below 2
constexpr int PSK_ERR_SURF_OWN_FORM = 914;         // OUBSFA of a face without a surface
constexpr int PSK_ERR_SURF_RADIUS = 925;           // radius 0 or negative
constexpr int PSK_ERR_SURF_KNOTS = 978;            // knots decreasing or an empty range
constexpr int PSK_ERR_SURF_POINTS = 988;           // fewer points than the order
constexpr int PSK_ERR_SURF_REPEATED_KNOTS = 983;  // a knot repeated more than `order` times
constexpr int PSK_ERR_SURF_NO_BSPLINE = 993;       // no exact B-spline form
constexpr int PSK_ERR_NOT_ON_SURFACE = 915;        // ENPAPS: the point is off the surface
constexpr double PSK_SURF_ON_TOLERANCE = 1e-8;     // metres: "on the surface" for ENPAPS
// ---- end surfaces ----

// ---- topology and bodies (topo/) ----
// ---- end topology ----

// ---- tolerances, checks, healing, attributes (check/) ----
// ---- end checks ----

// ---- body text form (transmit/) ----
// ---- end body text form ----
