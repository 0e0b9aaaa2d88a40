#include "textscript/keywords.h"

#include "textscript/text_util.h"

namespace TextScript {

// Searched in this order.
const Keyword g_KeywordTable[kKeywordCount] = {
    {u"GRP", GRP}, {u"CHR", CHR}, {u"CHL", CHL}, {u"LAB", LAB}, {u"WAV", WAV},   {u"PST", PST},
    {u"SEL", SEL}, {u"RMS", RMS}, {u"CLM", CLM}, {u"LGR", LGR}, {u"VOI", VOI},   {u"FLS", FLS},
    {u"JMP", JMP}, {u"RJP", RJP}, {u"PJP", PJP}, {u"RSP", RSP}, {u"RST", RST},   {u"RSX", RSX},
    {u"SFS", SFS}, {u"DON", DON}, {u"DOF", DOF}, {u"TOF", TOF}, {u"IVG", IVG},   {u"SSL", SSL},
    {u"END", END}, {u"END1", END1}, {u"END2", END2}, {u"SED", SED}, {u"DGR", DGR}, {u"S1A", S1A},
    {u"S1B", S1B}, {u"S1M", S1M}, {u"S2A", S2A}, {u"S2B", S2B}, {u"S2M", S2M},
};

Token FindKeyword(std::u16string_view name) {
  for (const Keyword& keyword : g_KeywordTable) {
    if (EqualsNoCase(name, keyword.name)) return keyword.token;
  }
  return TOKEN_END;
}

}  // namespace TextScript
