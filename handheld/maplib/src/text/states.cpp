// The table of US states and territories, its parser and canonical names.
#include <cctype>
#include <cstring>

#include "core/lock.h"
#include "map/textutil.h"

namespace {

// The abbreviation is kept in lower case because StateOf compares it with lowered text; the name
// is handed out as written.
struct StateName {
  const char* abbrev;
  const char* name;
};

// A row's position is its US_State code. kPrefixes repeats these positions as plain numbers, and
// StateOf and CanonicalStateName repeat the 59, so inserting or moving a row means changing them
// too.
constexpr StateName kStates[59] = {
    {"al", "Alabama"},        {"ak", "Alaska"},
    {"as", "American Samoa"}, {"az", "Arizona"},
    {"ar", "Arkansas"},       {"ca", "California"},
    {"co", "Colorado"},       {"ct", "Connecticut"},
    {"de", "Delaware"},       {"dc", "District of Columbia"},
    {"fm", "Federated States of Micronesia"},
    {"fl", "Florida"},        {"ga", "Georgia"},
    {"gu", "Guam"},           {"hi", "Hawaii"},
    {"id", "Idaho"},          {"il", "Illinois"},
    {"in", "Indiana"},        {"ia", "Iowa"},
    {"ks", "Kansas"},         {"ky", "Kentucky"},
    {"la", "Louisiana"},      {"me", "Maine"},
    {"mh", "Marshall Islands"},
    {"md", "Maryland"},       {"ma", "Massachusetts"},
    {"mi", "Michigan"},       {"mn", "Minnesota"},
    {"ms", "Mississippi"},    {"mo", "Missouri"},
    {"mt", "Montana"},        {"ne", "Nebraska"},
    {"nv", "Nevada"},         {"nh", "New Hampshire"},
    {"nj", "New Jersey"},     {"nm", "New Mexico"},
    {"ny", "New York"},       {"nc", "North Carolina"},
    {"nd", "North Dakota"},   {"mp", "Northern Mariana Islands"},
    {"oh", "Ohio"},           {"ok", "Oklahoma"},
    {"or", "Oregon"},         {"pw", "Palau"},
    {"pa", "Pennsylvania"},   {"pr", "Puerto Rico"},
    {"ri", "Rhode Island"},   {"sc", "South Carolina"},
    {"sd", "South Dakota"},   {"tn", "Tennessee"},
    {"tx", "Texas"},          {"ut", "Utah"},
    {"vt", "Vermont"},        {"vi", "Virgin Islands"},
    {"va", "Virginia"},       {"wa", "Washington"},
    {"wv", "West Virginia"},  {"wi", "Wisconsin"},
    {"wy", "Wyoming"},
};

// One prefix test: the text begins with `text` (or contains it anywhere).
struct Prefix {
  // Has to be lower case and free of full stops, since it is compared with text cleaned that way.
  const char* text;
  bool contains;
  US_State state;
};

// Tested in this order; the order settles overlaps ("virgin i" before
// "virg", "missi" before "misso").
constexpr Prefix kPrefixes[] = {
    {"alab", false, 0},       {"alas", false, 1},      {"samoa", true, 2},       {"ariz", false, 3},
    {"ark", false, 4},        {"cal", false, 5},       {"col", false, 6},        {"conn", false, 7},
    {"del", false, 8},        {" dc", true, 9},        {"dist", false, 9},       {"micronesia", true, 10},
    {"flo", false, 11},       {"fla", false, 11},      {"geo", false, 12},       {"guam", false, 13},
    {"haw", false, 14},       {"ida", false, 15},      {"ill", false, 16},       {"ind", false, 17},
    {"iowa", false, 18},      {"kan", false, 19},      {"ken", false, 20},       {"lou", false, 21},
    {"mai", false, 22},       {"marsh", false, 23},    {"mary", false, 24},      {"mass", false, 25},
    {"mich", false, 26},      {"minn", false, 27},     {"missi", false, 28},     {"misso", false, 29},
    {"mont", false, 30},      {"neb", false, 31},      {"nev", false, 32},       {"new hamp", false, 33},
    {"n hamp", false, 33},    {"new jersey", false, 34}, {"n jersey", false, 34}, {"new mex", false, 35},
    {"n mex", false, 35},     {"new york", false, 36}, {"north car", false, 37}, {"n car", false, 37},
    {"north dak", false, 38}, {"n dak", false, 38},    {"mariana", true, 39},    {"ohio", false, 40},
    {"okl", false, 41},       {"ore", false, 42},      {"palau", false, 43},     {"penn", false, 44},
    {"puerto rico", false, 45}, {"rhode i", false, 46}, {"south car", false, 47}, {"s car", false, 47},
    {"south dak", false, 48}, {"s dak", false, 48},    {"tenn", false, 49},      {"tex", false, 50},
    {"utah", false, 51},      {"ver", false, 52},      {"virgin i", false, 53},  {"virg", false, 54},
    {"wash", false, 55},      {"west virg", false, 56}, {"w virg", false, 56},   {"wis", false, 57},
    {"wyo", false, 58},
};

// Cleans the text, tries it as a two-letter abbreviation, then goes through the prefixes. Null
// gives kStateNone, while an empty text matches nothing and gives kStateUnknown.
US_State StateOf(const Char* text) {
  if (!text) return kStateNone;
  // Without full stops, at most 31 characters, no trailing white space,
  // lower case.
  char buf[32];
  // Counts kept characters only, so full stops do not use up the 31; a word beyond that limit is
  // not seen by the "contains" tests.
  std::size_t n = 0;
  for (const Char* p = text; *p && n < 31; ++p) {
    // Dropping full stops lets "N. Carolina" become "n carolina" and hit "n car". The cast matters
    // because tolower is undefined for negative char values.
    if (*p != '.') buf[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  while (n > 0 && std::isspace(static_cast<unsigned char>(buf[n - 1]))) --n;
  buf[n] = 0;
  // Measured on the text as given, not the cleaned copy: "NY" has 2 characters and "NY." has 3
  // with the stop last, and both are looked up as "ny".
  const std::size_t given = std::strlen(text);
  if (given == 2 || (given == 3 && text[2] == '.')) {
    for (US_State s = 0; s < 59; ++s) {
      // The length test turns away inputs such as "N.", where dropping the stop leaves a single
      // letter.
      if (n >= 2 && buf[0] == kStates[s].abbrev[0] && buf[1] == kStates[s].abbrev[1]) return s;
    }
    // The three-character form may go on, but it holds at most two letters and each prefix has at
    // least three characters, so it ends as unknown too.
    if (given == 2) return kStateUnknown;
  }
  // The first hit wins. "Washington, D.C." is cleaned to "washington, dc" and meets " dc" (9)
  // before "wash" (55), so it is the District of Columbia.
  for (const Prefix& p : kPrefixes) {
    // A text shorter than the prefix fails at its terminator, so the comparison does not run past
    // the cleaned text.
    const bool hit = p.contains ? std::strstr(buf, p.text) != nullptr
                                : std::strncmp(buf, p.text, std::strlen(p.text)) == 0;
    if (hit) return p.state;
  }
  return kStateUnknown;
}

// The pattern code StatesMatch remembers, one per thread.
thread_local US_State t_rememberedState = 0;

}  // namespace

MAP_API US_State Str2State(const Char* text) {
  MAP_LOCK();
  return StateOf(text);
}

// Each path returns a string constant, never null, so the caller has nothing to free.
MAP_API const Char* CanonicalStateName(US_State state) {
  MAP_LOCK();
  if (state >= 0 && state < 59) return kStates[state].name;
  switch (state) {
    case kStateUnknown: return "";
    case kStateNone: return "(none)";
    case kStateAny: return "(any)";
    default: return "ERR";
  }
}

// Compares state codes rather than spellings, so "Calif." matches "CA": both come out as 5. The
// pattern's code stays remembered for later calls on the same thread.
MAP_API Boolean StatesMatch(const Char* name, const Char* pattern) {
  MAP_LOCK();
  // The marker is recognised by its address and never parsed; it reuses the last code, which saves
  // parsing one pattern for each name in a list. A null pattern means any state here, unlike
  // StateOf, which would give kStateNone. A thread should pass a real pattern first, as the
  // remembered code starts at 0, Alabama.
  if (pattern != STATES_MATCH_SAME_PATTERN) t_rememberedState = pattern ? StateOf(pattern) : kStateAny;
  // Tested before the name, so a null name also matches when any state will do.
  if (t_rememberedState == kStateAny) return 1;
  if (!name || t_rememberedState == kStateNone) return 0;
  return StateOf(name) == t_rememberedState ? 1 : 0;
}
