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
// Geometric limits of the stand-in (ours): unbounded curves and surfaces end at +-1000 m of
// length; points on a curve are located within the session precision (1e-8 m) of it.
constexpr double PSK_UNBOUNDED_LENGTH = 1000.0;
constexpr double PSK_ON_CURVE_TOL = 1e-8;
constexpr int PSK_BCURVE_PERIODIC = 13701;   // B-spline property: periodic (OUBSPC ...)
constexpr int PSK_ERR_BAD_ANGLE = 1;          // CREROT: an angle that is not a number
constexpr int PSK_ERR_NULL_ROTATION = 32;     // ours: CREROT of a whole number of turns
constexpr int PSK_ERR_BAD_VALUE = 120;        // a zero direction, a radius or weight <= 0 ...
constexpr int PSK_ERR_DISCONTINUOUS_CURVE = 131;
constexpr int PSK_ERR_ORDER_LT_2 = 132;
constexpr int PSK_ERR_OUBSED_NO_CURVE = 914;  // edge without a curve of its own
constexpr int PSK_ERR_RADIUS_ZERO = 925;
constexpr int PSK_ERR_BAD_END_POINTS = 941;   // CRCUPC: ends not on the curve or not in order
constexpr int PSK_ERR_NON_ORTHOGONAL = 962;   // CRETFM: not a rotation times a uniform scale
constexpr int PSK_ERR_BAD_KNOTS = 978;        // decreasing knots or an empty parameter range
constexpr int PSK_ERR_REPEATED_KNOTS = 983;   // a knot repeated more than `order` times
constexpr int PSK_ERR_INSUFFICIENT_POINTS = 988;
constexpr int PSK_ERR_TOO_MANY_POINTS = 1001;
constexpr int PSK_ERR_NOT_ON_CURVE = 1013;    // ENPAPC: the point is off the curve
constexpr int PSK_ERR_ALREADY_TRIMMED = 1056;
constexpr int PSK_ERR_FAILED_TO_TRIM = 1060;  // interval empty or beyond a bounded curve
constexpr int PSK_ERR_ENDS_REVERSED = 961;       // OUCOCU: the end comes before the start
constexpr int PSK_ERR_TOLERANCES_TOO_TIGHT = 1064;  // OUCOCU: more than 10000 points
constexpr int PSK_OUCOCU_MAX_POINTS = 10000;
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
// CRTOBY fault states, in the order the checks run (the first failure is answered, naming
// the first offender's identifier).
constexpr int PSK_CRTOBY_BAD_BODY = 15102;          // body not alone at the first position
constexpr int PSK_CRTOBY_DUPLICATE_ID = 15103;
constexpr int PSK_CRTOBY_UNDEFINED_CHILD = 15104;   // names the child (negative: not an edge)
constexpr int PSK_CRTOBY_DUPLICATE_CHILD = 15105;   // names the repeated signed child
constexpr int PSK_CRTOBY_WRONG_CHILDREN = 15106;
constexpr int PSK_CRTOBY_TOO_FEW_CHILDREN = 15107;  // empty body, shell or loop
constexpr int PSK_CRTOBY_TOO_MANY_CHILDREN = 15108; // edge > 2 vertices, vertex loop > 1
constexpr int PSK_CRTOBY_WRONG_PARENTS = 15109;     // vertex of a vertex loop and of an edge
constexpr int PSK_CRTOBY_TOO_FEW_PARENTS = 15110;   // unowned; a solid's edge used once
constexpr int PSK_CRTOBY_TOO_MANY_PARENTS = 15111;  // edge in > 2 uses, ...
constexpr int PSK_CRTOBY_WIRE_MISMATCH = 15112;     // names the wire's face
constexpr int PSK_CRTOBY_BAD_LOOP = 15113;
constexpr int PSK_CRTOBY_CONNECTED_SHELLS = 15114;  // names the edge
constexpr int PSK_CRTOBY_DISJOINT_SHELL = 15115;
constexpr int PSK_CRTOBY_NON_MANIFOLD_VERTEX = 15116;
// CRBYGE option: a curve's parameter range (a real list of two values).
constexpr int PSK_CRBYGE_RANGE = 15801;
// PK_SHELL_find_sign.
constexpr int PSK_SHELL_OUTER = 3550;
constexpr int PSK_SHELL_VOID = 3551;
constexpr int PSK_SHELL_OPEN = 3552;
// Errors of topology routines.
constexpr int PSK_ERR_GEOMETRY_ATTACHED = 105;   // ATTGEO: the entity has geometry already
constexpr int PSK_ERR_ALL_FACES_IN_BODY = 969;   // PIERCE of a shell's last face
// CRTSFA: the option it takes, its states, its errors.
constexpr int PSK_CRTSFA_OPTION = 16303;
constexpr int PSK_CRTSFA_OK = 16401;
constexpr int PSK_CRTSFA_NO_LOOP = 16402;     // no usable loop (empty, or a curve off the surface)
constexpr int PSK_CRTSFA_GAP = 16403;         // curve ends miss by more than the edge tolerance
constexpr int PSK_CRTSFA_STATE_16404 = 16404; // ours: answered only through fault injection
constexpr int PSK_CRTSFA_BAD_LOOPS = 16405;   // an edge shorter than the edge tolerance, or uv
                                              // loops that cross or nest wrongly
constexpr int PSK_ERR_INVALID_SURFACE = 914;  // CRTSFA's surface is not a surface
constexpr int PSK_ERR_FACE_NOT_MADE = 9007;   // ours: CRTSFA made nothing; the state says why
constexpr int PSK_KABORT_INPUT = 2;
constexpr int PSK_ERR_PROJECTION_FAILED = 1063;  // CRSPTC: no SP-curve within the tolerance
// PK_BODY_sew_bodies: option tokens and problem group types.
constexpr int PSK_SEW_TOKEN1 = 18073;
constexpr int PSK_SEW_KEEP_DUPLICATES = 18076;
constexpr int PSK_SEW_DELETE_DUPLICATES = 18078;
constexpr int PSK_SEW_TOKEN3 = 24190;
constexpr int PSK_SEW_TOKEN4 = 24240;
constexpr int PSK_SEW_TOKEN5 = 25500;
constexpr int PSK_SEW_TOKEN6 = 26450;
constexpr int PSK_SEW_COINCIDENT_FACES = 18060;
constexpr int PSK_SEW_MULTIPLE_EDGES = 18061;
constexpr int PSK_SEW_TURNED_FACES = 18062;
constexpr int PSK_SEW_OTHER_PROBLEM = 18063;
// Booleans, sweeps, scribing, offsets.
constexpr int PSK_ERR_NON_MANIFOLD = 547;     // SUBBYS: result not a valid manifold body
constexpr int PSK_ERR_CROSSING_EDGE = 942;    // SCRIBE: the new edge crosses an edge
constexpr int PSK_ERR_CROSSING_VERTEX = 943;  // SCRIBE: the new edge passes through a vertex
constexpr int PSK_CRSOFA_OPTION = 13301;
constexpr int PSK_CRSOFA_SOLID = 13401;
constexpr int PSK_CRSOFA_OPEN = 13402;        // ours: the faces do not close a volume
constexpr int PSK_OFFSET_DONE = 0;            // ours: OFFABY state
constexpr int PSK_OFFSET_FAILED = 13501;      // ours
constexpr double PSK_SCRIBE_ON_CURVE = 1e-6;  // metres: SCRIBE's ends must lie this near
// ---- end topology ----

// ---- tolerances, checks, healing, attributes (check/) ----
constexpr double PSK_SESSION_PRECISION = 1e-8;  // metres: the tolerance of an exact edge or vertex
constexpr double PSK_ANGULAR_PRECISION = 1e-6;  // radians: the least turn of a surface's normal seen as a break

// Attribute definitions (CRATDF option keys, classes, field types).
constexpr int PSK_ATTDEF_OPT_OWNERS = 14201;
constexpr int PSK_ATTDEF_OPT_FIELDS = 14202;
constexpr int PSK_ATTDEF_OPT_CLASS = 14203;
constexpr int PSK_ATTRIB_CLASS_1 = 5801;
constexpr int PSK_ATTRIB_CLASS_6 = 5806;
constexpr int PSK_ATTRIB_CLASS_7 = 5807;
constexpr int PSK_FIELD_INT = 5901;
constexpr int PSK_FIELD_REAL = 5902;    // ours
constexpr int PSK_FIELD_STRING = 5903;

// CHCKEN fault states.
constexpr int PSK_CHECK_INSIDE_OUT = 13801;
constexpr int PSK_CHECK_FACE_SELF_INT = 13804;
constexpr int PSK_CHECK_GEOM_SELF_INT = 13805;
constexpr int PSK_CHECK_DEGENERATE = 13806;
constexpr int PSK_CHECK_INVALID_GEOM = 13808;
constexpr int PSK_CHECK_FACE_FACE = 13816;
constexpr int PSK_CHECK_VERTEX_NOT_ON_CURVE = 13818;
constexpr int PSK_CHECK_VERTICES_TOUCH = 13821;
constexpr int PSK_CHECK_VERTEX_NOT_ON_SURFACE = 13822;
constexpr int PSK_CHECK_EDGE_NOT_ON_SURFACE = 13823;
constexpr int PSK_CHECK_NO_VERTEX_AT_SINGULARITY = 13825;
constexpr int PSK_CHECK_BAD_LOOPS = 13826;
constexpr int PSK_CHECK_FACE_FACE_CHECK_FAIL = 13829;

// PK_BODY_check: the options record's version, its 14 settings and the values each takes
// (the first and the thirteenth have two; any other value is refused with 120).
constexpr int PSK_BODY_CHECK_VERSION = 5;
constexpr int PSK_BODY_CHECK_SETTINGS = 14;
constexpr int PSK_BODY_CHECK_FIRST_FULL = 18283;      // validate_XT_plus
constexpr int PSK_BODY_CHECK_FIRST_NORMAL = 18284;
constexpr int PSK_BODY_CHECK_THIRTEENTH_NORMAL = 24720;
constexpr int PSK_BODY_CHECK_THIRTEENTH_FULL = 24721;  // validate_XT_plus

// Healing.
constexpr int PSK_MEND_DONE = 15501;          // MENDEN: no fault remains
constexpr int PSK_MEND_FAULTS_REMAIN = 15502;  // ours
constexpr int PSK_SIMPLIFY_GEOMETRY = 13681;   // SIMPEN option
constexpr int PSK_ERR_NOTHING_MERGED = 48;     // MERGEN
constexpr int PSK_ERR_SU_SELF_INTERSECT = 141;
constexpr int PSK_ERR_BAD_TOLERANCE = 1043;
constexpr int PSK_ERR_DUPLICATE_ITEM = 1059;   // CRATDF: the name is defined already

// PK repair option tokens and results.
constexpr int PSK_REPAIR_TOKEN_24020 = 24020;
constexpr int PSK_REPAIR_TOKEN_24050 = 24050;
constexpr int PSK_REPAIR_TOKEN_25711 = 25711;
constexpr int PSK_FIX_SURF_RESULT_FIXED = 24030;
constexpr int PSK_FIX_CURVE_RESULT_FIXED = 24040;
constexpr int PSK_REPAIR_SHELLS_TOKEN_5607 = 5607;
constexpr int PSK_REPAIR_SHELLS_TOKEN_24590 = 24590;
constexpr int PSK_REPAIR_SHELLS_OK = 24600;
constexpr int PSK_REPAIR_SHELLS_FAILED = 24601;
constexpr int PSK_REPAIR_SHELLS_PARTIAL = 24602;
// ---- end checks ----

// ---- body text form (transmit/) ----
constexpr int PSK_TEXT_FORM_VERSION = 1;        // ours: the "PSK 1" line of the body text form
constexpr int PSK_ERR_TRANSMIT_NOT_VALID = 530;  // what is to be written has no place in the form
constexpr int PSK_ERR_FILE_NOT_FOUND = 58;       // GETMOD: no part file of the key
constexpr int PSK_ERR_NEWER_VERSION = 936;       // GETMOD: part of a newer kernel, parameter 8 not (0, 0.0)
// ---- end body text form ----

// ---- tier 2: mass properties, boxes, checks (occt/) ----
constexpr int PSK_MASS_AMOUNT = 14001;        // mass-property selectors (all results are given)
constexpr int PSK_MASS_AMOUNT_AREA = 14002;
constexpr int PSK_MASS_CENTRE = 14003;
constexpr int PSK_MASS_ASSEMBLY = 14004;
constexpr int PSK_MASS_PERIPHERY_LENGTH = 14005;
constexpr int PSK_MASS_PERIPHERY = 14006;
constexpr int PSK_MASS_BOUND = 14007;
constexpr int PSK_MASS_TOKEN_25083 = 25083;
constexpr int PSK_MASS_TOKEN_26570 = 26570;
constexpr int PSK_MASS_TOKEN_27270 = 27270;
constexpr int PSK_MASS_TOKEN_26960 = 26960;
constexpr int PSK_ERR_MIXED_TYPES = 505;      // solids and sheets in one mass-property call
constexpr double PSK_MASS_EPSILON = 1e-7;     // relative accuracy of the integration
// The adaptive rule's own target: its error estimate is optimistic by up to five orders on
// B-surface faces (1e-7 asked gives 1e-5 off), so the accuracy above is asked of it as this.
constexpr double PSK_MASS_RULE_EPSILON = 1e-12;
// ---- end tier 2: mass properties, boxes, checks ----

// ---- kernel sessions, transmit, copies, booleans on body sets ----
constexpr int PSK_KERNEL_VERSION = 371;          // STAMOD's version; the newest a part may be
constexpr int PSK_ERR_JOURNAL = 27;              // STAMOD: the journal file cannot be opened
constexpr int PSK_ERR_NO_FRUSTRUM = 9005;        // ours: STAMOD with no file interface registered
constexpr int PSK_STATUS_BYTES_MADE = 13204;     // OUSTAT
constexpr int PSK_STATUS_BYTES_FREED = 13205;
// PK_PART_transmit: option values and codes.
constexpr int PSK_TRANSMIT_OPTIONS_VERSION = 4;
constexpr int PSK_TRANSMIT_FORMAT_TEXT = 18220;
constexpr int PSK_TRANSMIT_TOKEN_26130 = 26130;
constexpr int PSK_TRANSMIT_VERSION_OLDEST = 1;   // 0 asks for the current version (371)
constexpr int PSK_ERR_TRANSMIT_OPEN = 928;       // the transmit file cannot be opened
constexpr int PSK_ERR_BAD_FILE_NAME = 565;       // the file interface refuses the name
constexpr int PSK_ERR_BAD_TRANSMIT_VERSION = 923;
constexpr int PSK_ERR_SCHEMA_FILE = 970;         // only ever injected: no schema files are used
constexpr int PSK_ERR_TRANSMIT_WRITE = 973;      // writing or closing the file failed
constexpr int PSK_ERR_DISK_FULL = 1052;          // only ever injected
// DLORPH classes.
constexpr int PSK_ORPHAN_GEOMETRY = 1001;
constexpr int PSK_ORPHAN_LISTS = 6002;
// CLABYS clash kinds (ours) and ENCONT containment.
constexpr int PSK_CLASH_INTERFERE = 5711;  // ours: the bodies share volume
constexpr int PSK_CLASH_TOUCH = 5712;      // ours: their boundaries meet, no volume shared
constexpr int PSK_CONTAINED_INSIDE = 5701;
constexpr int PSK_CONTAINED_OUTSIDE = 5702;  // ours
constexpr int PSK_CONTAINED_BOUNDARY = 5703;
// ---- end kernel sessions ----

// ---- partitions, the tag space ----
constexpr int PSK_CLASS_PARTITION = 5804;  // ours: a partition entity (the first is 0)
// Tags stay below 10^9, so the NX stand-in's tags (from 1,000,000,001) are never ours.
constexpr int PSK_TAG_LIMIT = 1000000000;
// Sessions and calls are refused (901) once fewer than this many tags are left, so that no
// one call runs past the limit (a part file of the largest size read holds fewer entities).
constexpr int PSK_TAG_RESERVE = 100000000;
// ---- end partitions ----
