#include "pmi/stroke/builtin_glyphs.h"

namespace {

// The built-in fonts are the Hershey Roman Simplex font in its own point encoding: per
// glyph the left and right bearing, then points as two characters each (coordinate = the
// character's code - 'R', y downwards, cap line -12, base line 9), " R" lifting the pen.
// Font 9 replaces the lower-case letters that the GD&T specials switch to by their
// symbols (straightness, flatness, circularity and the rest).
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the
// U. S. National Bureau of Standards.
// The format of the Font data in this distribution was originally created by
//   James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821
//   (mit-eddie!ci-dandelion!hurt)
const char* const kRomanSimplex[96] = {
    "JZ",  // 32
    "MWRFRT RRYQZR[SZRY",  // 33
    "JZNFNM RVFVM",  // 34
    "H]SBLb RYBRb RLOZO RKUYU",  // 35
    "H\\PBP_ RTBT_ RYIWGTFPFMGKIKKLMMNOOUQWRXSYUYXWZT[P[MZKX",  // 36
    "F^[FI[ RNFPHPJOLMMKMIKIIJGLFNFPGSHVHYG[F RWTUUTWTYV[X[ZZ[X[VYTWT",  // 37
    "E_\\O\\N[MZMYNXPVUTXRZP[L[JZIYHWHUISJRQNRMSKSIRGPFNGMIMKNNPQUXWZY[[[\\Z\\Y",  // 38
    "MWRHQGRFSGSIRKQL",  // 39
    "KYVBTDRGPKOPOTPYR]T`Vb",  // 40
    "KYNBPDRGTKUPUTTYR]P`Nb",  // 41
    "JZRFRR RMIWO RWIMO",  // 42
    "E_RIR[ RIR[R",  // 43
    "MWSZR[QZRYSZS\\R^Q_",  // 44
    "E_IR[R",  // 45
    "MWRYQZR[SZRY",  // 46
    "G][BIb",  // 47
    "H\\QFNGLJKOKRLWNZQ[S[VZXWYRYOXJVGSFQF",  // 48
    "H\\NJPISFS[",  // 49
    "H\\LKLJMHNGPFTFVGWHXJXLWNUQK[Y[",  // 50
    "H\\MFXFRNUNWOXPYSYUXXVZS[P[MZLYKW",  // 51
    "H\\UFKTZT RUFU[",  // 52
    "H\\WFMFLOMNPMSMVNXPYSYUXXVZS[P[MZLYKW",  // 53
    "H\\XIWGTFRFOGMJLOLTMXOZR[S[VZXXYUYTXQVOSNRNOOMQLT",  // 54
    "H\\YFO[ RKFYF",  // 55
    "H\\PFMGLILKMMONSOVPXRYTYWXYWZT[P[MZLYKWKTLRNPQOUNWMXKXIWGTFPF",  // 56
    "H\\XMWPURRSQSNRLPKMKLLINGQFRFUGWIXMXRWWUZR[P[MZLX",  // 57
    "MWRMQNROSNRM RRYQZR[SZRY",  // 58
    "MWRMQNROSNRM RSZR[QZRYSZS\\R^Q_",  // 59
    "F^ZIJRZ[",  // 60
    "E_IO[O RIU[U",  // 61
    "F^JIZRJ[",  // 62
    "I[LKLJMHNGPFTFVGWHXJXLWNVORQRT RRYQZR[SZRY",  // 63
    "E`WNVLTKQKOLNMMPMSNUPVSVUUVS RQKOMNPNSOUPV RWKVSVUXVZV\\T]Q]O\\L[JYHWGTFQFNGLHJJILHOHRIUJWLYNZQ[T[WZYYZX RXKWSWUXV",  // 64
    "I[RFJ[ RRFZ[ RMTWT",  // 65
    "G\\KFK[ RKFTFWGXHYJYLXNWOTP RKPTPWQXRYTYWXYWZT[K[",  // 66
    "H]ZKYIWGUFQFOGMILKKNKSLVMXOZQ[U[WZYXZV",  // 67
    "G\\KFK[ RKFRFUGWIXKYNYSXVWXUZR[K[",  // 68
    "H[LFL[ RLFYF RLPTP RL[Y[",  // 69
    "HZLFL[ RLFYF RLPTP",  // 70
    "H]ZKYIWGUFQFOGMILKKNKSLVMXOZQ[U[WZYXZVZS RUSZS",  // 71
    "G]KFK[ RYFY[ RKPYP",  // 72
    "NVRFR[",  // 73
    "JZVFVVUYTZR[P[NZMYLVLT",  // 74
    "G\\KFK[ RYFKT RPOY[",  // 75
    "HYLFL[ RL[X[",  // 76
    "F^JFJ[ RJFR[ RZFR[ RZFZ[",  // 77
    "G]KFK[ RKFY[ RYFY[",  // 78
    "G]PFNGLIKKJNJSKVLXNZP[T[VZXXYVZSZNYKXIVGTFPF",  // 79
    "G\\KFK[ RKFTFWGXHYJYMXOWPTQKQ",  // 80
    "G]PFNGLIKKJNJSKVLXNZP[T[VZXXYVZSZNYKXIVGTFPF RSWY]",  // 81
    "G\\KFK[ RKFTFWGXHYJYLXNWOTPKP RRPY[",  // 82
    "H\\YIWGTFPFMGKIKKLMMNOOUQWRXSYUYXWZT[P[MZKX",  // 83
    "JZRFR[ RKFYF",  // 84
    "G]KFKULXNZQ[S[VZXXYUYF",  // 85
    "I[JFR[ RZFR[",  // 86
    "F^HFM[ RRFM[ RRFW[ R\\FW[",  // 87
    "H\\KFY[ RYFK[",  // 88
    "I[JFRPR[ RZFRP",  // 89
    "H\\YFK[ RKFYF RK[Y[",  // 90
    "KYOBOb RPBPb ROBVB RObVb",  // 91
    "KYKFY^",  // 92
    "KYTBTb RUBUb RNBUB RNbUb",  // 93
    "JZPLRITL RMORJWO RRJR[",  // 94
    "JZJ]Z]",  // 95
    "MWSFRGQIQKRLSKRJ",  // 96
    "I\\XMX[ RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",  // 97
    "H[LFL[ RLPNNPMSMUNWPXSXUWXUZS[P[NZLX",  // 98
    "I[XPVNTMQMONMPLSLUMXOZQ[T[VZXX",  // 99
    "I\\XFX[ RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",  // 100
    "I[LSXSXQWOVNTMQMONMPLSLUMXOZQ[T[VZXX",  // 101
    "MYWFUFSGRJR[ ROMVM",  // 102
    "I\\XMX]W`VaTbQbOa RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",  // 103
    "I\\MFM[ RMQPNRMUMWNXQX[",  // 104
    "NVQFRGSFREQF RRMR[",  // 105
    "MWRFSGTFSERF RSMS^RaPbNb",  // 106
    "IZMFM[ RWMMW RQSX[",  // 107
    "NVRFR[",  // 108
    "CaGMG[ RGQJNLMOMQNRQR[ RRQUNWMZM\\N]Q][",  // 109
    "I\\MMM[ RMQPNRMUMWNXQX[",  // 110
    "I\\QMONMPLSLUMXOZQ[T[VZXXYUYSXPVNTMQM",  // 111
    "H[LMLb RLPNNPMSMUNWPXSXUWXUZS[P[NZLX",  // 112
    "I\\XMXb RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",  // 113
    "KXOMO[ ROSPPRNTMWM",  // 114
    "J[XPWNTMQMNNMPNRPSUTWUXWXXWZT[Q[NZMX",  // 115
    "MYRFRWSZU[W[ ROMVM",  // 116
    "I\\MMMWNZP[S[UZXW RXMX[",  // 117
    "JZLMR[ RXMR[",  // 118
    "G]JMN[ RRMN[ RRMV[ RZMV[",  // 119
    "J[MMX[ RXMM[",  // 120
    "JZLMR[ RXMR[P_NaLbKb",  // 121
    "J[XMM[ RMMXM RM[X[",  // 122
    "KYTBRCQDPFPHQJRKSMSOQQ RRCQEQGRISJTLTNSPORSTTVTXSZR[Q]Q_Ra RQSSUSWRYQZP\\P^Q`RaTb",  // 123
    "NVRBRb",  // 124
    "KYPBRCSDTFTHSJRKQMQOSQ RRCSESGRIQJPLPNQPURQTPVPXQZR[S]S_Ra RSSQUQWRYSZT\\T^S`RaPb",  // 125
    "F^IUISJPLONOPPTSVTXTZS[Q RISJQLPNPPQTTVUXUZT[Q[O",  // 126
    "KYQFOGNINKOMQNSNUMVKVIUGSFQF",  // 127
};
// Font 9: font 1 but for the letters the GD&T specials switch to, drawn as their symbols.
struct glyph_override {
  int code;
  const char* glyph;
};
const glyph_override kSymbolGlyphs[] = {
    {97, "H\\ZVJVXJ"},
    {98, "H\\JXZX RRXRH"},
    {99, "H\\JTVTZLNLJT"},
    {100, "H\\JVKSLPOORNUOXPYSZVJV"},
    {101, "H\\ZPYMXJUIRHOILJKMJPKSLVOWRXUWXVYSZP"},
    {102, "H\\LXRH RRXXH"},
    {103, "H\\XPXNVLTJRJPJNLLNLPLRNTPVRVTVVTXRXP RIXOH RUX[H"},
    {104, "H\\LXXL RSMXLWQ"},
    {105, "H\\HP\\P RLLXL RLTXT"},
    {106, "H\\XPXNVLTJRJPJNLLNLPLRNTPVRVTVVTXRXP RIP[P RRGRY"},
    {107, "H\\JVKSLPOORNUOXPYSZV"},
    {114, "H\\VPVNUMTLRLPLOMNNNPNROSPTRTTTUSVRVP RZPYMXJUIRHOILJKMJPKSLVOWRXUWXVYSZP"},
    {116, "H\\JXTL ROMTLSQ RPXZL RUMZLYQ RHXVX"},
    {117, "H\\JPZP"},
};

const char* symbol_font_glyph(int i) {
  for (const glyph_override& g : kSymbolGlyphs)
    if (g.code == i + 32) return g.glyph;
  return kRomanSimplex[i];
}

// Glyph units are character heights: the cap line at 1, the base line at 1/22.
void append_glyph(const char* code, builtin_glyph_tables& t) {
  const int first_point = static_cast<int>(t.coords.size()) / 2;
  t.stroke_ends.push_back(0);
  int in_stroke = 0;
  // Skip the two bearings.
  for (const char* p = code + 2; p[0] && p[1]; p += 2) {
    if (p[0] == ' ' && p[1] == 'R') {
      if (in_stroke) t.stroke_ends.push_back(static_cast<int>(t.coords.size()) / 2 - first_point);
      in_stroke = 0;
      continue;
    }
    t.coords.push_back((p[0] - 'R' + 10) / 22.0);
    t.coords.push_back((10 - (p[1] - 'R')) / 22.0);
    in_stroke = 1;
  }
  if (in_stroke) t.stroke_ends.push_back(static_cast<int>(t.coords.size()) / 2 - first_point);
  t.index_start.push_back(static_cast<int>(t.stroke_ends.size()));
  t.point_start.push_back(static_cast<int>(t.coords.size()));
}

builtin_glyph_tables make_tables() {
  builtin_glyph_tables t;
  t.index_start.push_back(0);
  t.point_start.push_back(0);
  for (int font = 1; font <= builtin_font_count; ++font)
    for (int i = 0; i < builtin_glyphs_per_font; ++i)
      append_glyph(font == 9 ? symbol_font_glyph(i) : kRomanSimplex[i], t);
  return t;
}

}  // namespace

const builtin_glyph_tables& builtin_glyphs() {
  static const builtin_glyph_tables tables = make_tables();
  return tables;
}
