// Every line of the six files of two whole runs (single stage, one-tank economizer) against
// its format, and the printed numbers against the run's result arrays and each other.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

// ---- format patterns ----------------------------------------------------------------------

// One edit descriptor of a line: a literal text, n characters of any text, or a number field.
struct Field {
  // Decides where the width comes from: a literal is as wide as its text, the other kinds use w.
  char kind = '\'';  // '\'' literal, 'A' any text, 'F', 'E', 'I', 'G'
  // Width, decimals and exponent digits: F7.1 gives w = 7 and d = 1, E7.2E1 gives 7, 2 and 1.
  // Without an E part the exponent has two digits.
  int w = 0, d = 0, e = 2;
  bool scaled = false;  // 1P: one digit before the point of an E field
  std::string text;
};
using LinePattern = std::vector<Field>;

// Reads a Fortran format list such as  ' ',I2,2X,A18,F6.1,/,1P,E7.2E1  into one pattern per
// record ('/' ends a record, as the closing parenthesis does).
std::vector<LinePattern> parse_format(const std::string& fmt) {
  // Starts with one record, so an empty format gives one empty pattern. The record lists use that
  // to ask for an empty line.
  std::vector<LinePattern> lines(1);
  // As in Fortran the scale factor stays in force for the fields that follow, also across a '/',
  // until another one such as 0P replaces it.
  bool scaled = false;
  std::size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c == ',' || c == ' ') {
      ++i;
    } else if (c == '/') {
      // A '/' at the end of a format therefore opens one more, empty record: the line is followed
      // by an empty one.
      lines.emplace_back();
      ++i;
    } else if (c == '\'') {
      Field f;
      for (++i; i < fmt.size(); ++i) {
        if (fmt[i] == '\'') {
          // A doubled quote inside a literal stands for one quote and does not end it.
          if (i + 1 < fmt.size() && fmt[i + 1] == '\'') {
            f.text += '\'';
            ++i;
            continue;
          }
          break;
        }
        f.text += fmt[i];
      }
      ++i;
      lines.back().push_back(f);
    } else {
      // A token runs to the next comma or slash, so repeat counts and groups in parentheses are
      // not understood; the formats below write every field out.
      std::size_t end = fmt.find_first_of(",/", i);
      if (end == std::string::npos) end = fmt.size();
      std::string tok = fmt.substr(i, end - i);
      i = end;
      // 1P may stand alone or directly before a field. Alone it leaves nothing after the cut, and
      // only the scale changes.
      if (tok.size() >= 2 && tok[1] == 'P') {
        scaled = tok[0] == '1';
        tok = tok.substr(2);
        if (tok.empty()) continue;
      }
      Field f;
      const std::size_t x = tok.find('X');
      if (x != std::string::npos && x > 0) {
        // nX becomes a literal of n blanks, so skipped columns have to be blank in the line as
        // well.
        f.text = std::string(static_cast<std::size_t>(std::stoi(tok.substr(0, x))), ' ');
      } else {
        f.kind = tok[0];
        char* rest = nullptr;
        // strtol stops at the first character that is no digit, so rest points at the '.' and
        // later at the 'E' if the descriptor has them.
        f.w = static_cast<int>(std::strtol(tok.c_str() + 1, &rest, 10));
        if (*rest == '.') f.d = static_cast<int>(std::strtol(rest + 1, &rest, 10));
        if (*rest == 'E') f.e = static_cast<int>(std::strtol(rest + 1, &rest, 10));
        f.scaled = scaled;
      }
      lines.back().push_back(f);
    }
  }
  return lines;
}

// Checks one line against its pattern; returns the numbers of its number fields, or an error.
bool match_line(const std::string& line, const LinePattern& pattern, std::vector<double>& numbers,
                std::string& error) {
  std::size_t at = 0;
  for (const Field& f : pattern) {
    const std::size_t w = f.kind == '\'' ? f.text.size() : static_cast<std::size_t>(f.w);
    // Checked before substr, which would otherwise hand back a shortened field without complaint.
    if (at + w > line.size()) {
      error = "line too short at column " + std::to_string(at + 1);
      return false;
    }
    const std::string s = line.substr(at, w);
    const std::string dd = std::to_string(f.d);
    std::string re;
    switch (f.kind) {
      case '\'':
        if (s != f.text) {
          error = "column " + std::to_string(at + 1) + ": \"" + s + "\" for \"" + f.text + "\"";
          return false;
        }
        break;
      // Digits before the point are optional, the decimals are not. Asterisks, Fortran's mark for
      // a number too wide for its field, fail this and the other number patterns.
      case 'F': re = " *-?[0-9]*\\.[0-9]{" + dd + "}"; break;
      case 'I': re = " *-?[0-9]+"; break;
      case 'E':
        // With 1P the digit before the point belongs to the number, as in 7.0E-2; without it that
        // digit has to be 0, as in 0.70E-1.
        re = std::string(" *-?") + (f.scaled ? "[0-9]" : "0") + "\\.[0-9]{" + dd + "}E[+-][0-9]{" +
             std::to_string(f.e) + "}";
        break;
      case 'G': {
        // Fixed notation in w-4 characters with d significant digits and four blanks, or
        // 0.ddddddd with a two-digit exponent.
        static const std::regex fixed(" *-?([0-9]*)\\.([0-9]*)    ");
        std::smatch m;
        if (std::regex_match(s, m, fixed)) {
          // A lone 0 before the point is not significant: for d = 7, 50.00000 and 0.5000000 both
          // count seven digits.
          std::string digits = m[1].str() == "0" ? "" : m[1].str();
          digits += m[2].str();
          // Leaves re empty, so the exponent pattern below is not tried on a field already
          // accepted.
          if (static_cast<int>(digits.size()) == f.d) break;
          // Zero as 0.000000.
          if (m[1].str() == "0" && m[2].str() == std::string(static_cast<std::size_t>(f.d - 1), '0')) {
            break;
          }
        }
        // Reached when the field is not in fixed notation or has the wrong number of digits; then
        // only the exponent form is left.
        re = " *-?0\\.[0-9]{" + dd + "}E[+-][0-9]{2}";
        break;
      }
      default: break;  // A: any text of the width
    }
    if (!re.empty()) {
      // The extra search for a digit rejects a field made of nothing but blanks and a point, which
      // the F pattern would accept for d = 0.
      if (!std::regex_match(s, std::regex(re)) || s.find_first_of("0123456789") == s.npos) {
        error = "column " + std::to_string(at + 1) + ": \"" + s + "\" is no " + f.kind +
                std::to_string(f.w) + "." + dd;
        return false;
      }
    }
    if (f.kind == 'F' || f.kind == 'I' || f.kind == 'E' || f.kind == 'G') {
      numbers.push_back(std::strtod(s.c_str(), nullptr));
    }
    at += w;
  }
  // Trailing blanks count: a line with one blank more than its format fails here.
  if (at != line.size()) {
    error = "line has " + std::to_string(line.size()) + " characters, format " +
            std::to_string(at);
    return false;
  }
  return true;
}

// A record of a file: its format and an optional key under which its numbers are kept.
struct Expected {
  // Not explicit, so that the lists below can be written as plain braces. An empty key means that
  // the numbers are checked for form and then dropped.
  Expected(std::string f, std::string k = "") : format(std::move(f)), key(std::move(k)) {}
  std::string format;
  std::string key;
};
using Numbers = std::map<std::string, std::vector<double>>;

// A file that cannot be opened gives no lines, which check_file then reports as missing one by
// one.
std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of the file against the records in order, no line missing or extra; the
// numbers of a keyed format come back under its key, all its records in order.
Numbers check_file(const fs::path& path, const std::vector<Expected>& records) {
  const std::vector<std::string> lines = lines_of(path);
  Numbers numbers;
  std::size_t n = 0;
  for (const Expected& record : records) {
    for (const LinePattern& pattern : parse_format(record.format)) {
      SCOPED_TRACE(path.filename().string() + " line " + std::to_string(n + 1) + " (" +
                   record.format + ")");
      if (n >= lines.size()) {
        ADD_FAILURE() << "missing line";
        // Counts on past the end of the file, so each missing record is named with the line it
        // should have had and the last check fails as well.
        ++n;
        continue;
      }
      std::vector<double> values;
      std::string error;
      EXPECT_TRUE(match_line(lines[n], pattern, values, error)) << error << "\n" << lines[n];
      if (!record.key.empty()) {
        // The numbers of all lines of one format are joined: "parasitic" gets two from its first
        // line and one from its second, so entry 2 is the controls' power.
        auto& kept = numbers[record.key];
        kept.insert(kept.end(), values.begin(), values.end());
      }
      ++n;
    }
  }
  EXPECT_EQ(lines.size(), n) << path.filename().string() << ": lines beyond the formats";
  return numbers;
}

// The inverse of the quote handling in parse_format, so a title or label with an apostrophe
// survives the way through a format.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// ---- the runs -------------------------------------------------------------------------------

struct RunOutcome {
  std::int32_t status = 1;
  host::RunResults results;
};

RunOutcome run_example(const std::string& example, const fs::path& base) {
  RunOutcome run;
  Request request = read_request_file(std::string(VAPRON_EXAMPLES) + "/" + example);
  EXPECT_EQ(request.ierr, 0) << request.herr.view();
  host::HostTextBuffers buffers;
  std::string error;
  EXPECT_TRUE(host::fill_host_texts(request.texts, base.string(), buffers, request.options, error))
      << error;
  // A run that stops before it has results leaves NaN in the temperatures, which the test looks
  // for before it compares anything.
  run.results.temperature.fill(std::numeric_limits<double>::quiet_NaN());
  // The pointers lead into run.results, so the solver writes directly into what is returned here.
  const CycleResultArrays arrays{run.results.temperature.data(), run.results.enthalpy.data(),
                                 run.results.specific_volume.data(),
                                 run.results.pressure.data(),    run.results.entropy.data(),
                                 run.results.hx_summary.data()};
  VAPRONTX_V1(run.status, request.options, request.inputs, arrays,
              host::host_text_views(buffers));
  return run;
}

// The unit system of a report: 2 SI kelvin, 1 SI Celsius, 0 English.
struct Units {
  int flag;
  std::string file, t, p, h, v, s, heat, volcap, ua;
};
// The order counts: index 2 is the English report here, in the expected rows and in the COP
// checks, although its flag is 0. The blanks at the end of some units are printed and belong to
// the line.
const std::array<Units, 3> kUnits = {{
    {2, "VRNREP_SIK.txt", "K", "kPa", "kJ/kg ", "m^3/kg", "kJ/(kg K) ", "kW    ",
     "kJ/m^3  ", "kW/K"},
    {1, "VRNREP_SIC.txt", "C", "kPa", "kJ/kg ", "m^3/kg", "kJ/(kg C) ", "kW    ",
     "kJ/m^3  ", "kW/C"},
    {0, "VRNREP_ENG.txt", "F", "psi", "Btu/lb", "ft^3/lb", "Btu/(lb F)", "kBtu/h",
     "Btu/ft^3", "kBtu/(h F)"},
}};

// What differs between the two runs.
struct Cycle {
  const char* example;
  std::string title, cycle_title;
  bool economizer;
  // The first two characters are the number, the other 18 the label, blanks included, in the order
  // in which the report prints the states.
  std::vector<std::string> rows;  // state rows: number (or 2a ...) and the 18-character label
};

// Found by googletest when it prints the parameter; without it a failure would show the raw bytes
// of the struct.
void PrintTo(const Cycle& c, std::ostream* os) { *os << c.example; }

// 1P holds for the volume alone; 0P takes it back before the entropy and the quality.
// report_records cuts off the first eight characters, ",2X,A18,", and puts the real label in their
// place.
const std::string kStateRow = ",2X,A18,F6.1,2X,F7.1,2X,F7.1,3X,1P,E7.2E1,3X,0P,F7.5,3X,F6.3";

std::string dashes(std::size_t n) { return std::string(n, '-'); }

// The records of a cycle report, from the formats of its sections.
std::vector<Expected> report_records(const Cycle& c, const Units& u) {
  const bool eng = u.flag == 0;
  const std::string t = quoted(u.t);
  // The gap before the title shrinks as the title grows, so titles end in the same column: one of
  // 32 characters gets 51 - 32 = 19 blanks. A title over 51 characters would wrap the unsigned
  // difference.
  std::vector<Expected> r = {
      {"' ',/,' ','VAPRONE-TX, Version ','1.0'," + std::to_string(51 - c.title.size()) + "X,' '," +
       quoted(c.title)},
      {"' ','-------------------------------------------------','--------------------------'"},
      {"' Imposed HX LMTD and pressure drop',/,' " + dashes(34) + "'"},
      {"' '," + quoted(c.cycle_title) + ",/,' '," + quoted(dashes(c.cycle_title.size())) + ",/"},
      {"' ','The electric motor waste heat is applied as ','an extra condenser load',/,' ',"
       "'---------------------------------','----------------------------------',/"},
      {"' ----------------------------------Input Data-----','---------------------------',/"},
      {"' ','Refrigerant: ','R134a'"},
      {std::string("' ','System cooling capacity ") +
       (eng ? (c.economizer ? "(kBtu/h)        =',F6.3" : "(kBtu/h)   =',F6.3")
            : (c.economizer ? "(kW)            =',F6.2" : "(kW)     =',F6.2"))},
      {""},
  };
  if (c.economizer) {
    r.push_back({"' ','Compressor:',/,' ','     Isentropic efficiency 1st stage  =',F7.3,/,' ',"
                 "'     Isentropic efficiency 2nd stage  =',F7.3,/,' ','     Volumetric "
                 "efficiency            =',F7.3,/,' ','     Electric motor efficiency        =',"
                 "F7.3"});
  } else {
    r.push_back({"' ','Compressor:',/,' ','     Isentropic efficiency            =',F7.3,/,' ',"
                 "'     Volumetric efficiency            =',F7.3,/,' ','     Electric motor "
                 "efficiency        =',F7.3"});
  }
  // Begins with the quote that closes the label in front of it, so it fits only after a format
  // whose last literal is still open.
  const std::string htf = "',8X,F6.2,10X,F6.2";
  // The economizer has an empty line where the single-stage report gives the effectiveness of the
  // llsl heat exchanger, which is followed by an empty line of its own.
  const std::vector<Expected> exchangers = {
      {""},
      {"' Heat Exchangers:                   ','             Evaporator','       Condenser'"},
      {"' ','     Configuration                        = ',6X,' Counter',8X,' Counter'"},
      {"' ','     HTF inlet temperature            (','" + u.t + "',') = " + htf},
      {"' ','     HTF outlet temperature           (','" + u.t + "',') = " + htf},
      {"' ','     LMTD                             (','" + u.t + "',') = " + htf},
      {"' ','     Saturation pressure drop       (','" + u.p + "',') = ',9X,F5.1,11X,F5.1"},
      {"' ','     Superheat/Subcooling             (','" + u.t + "',') = " + htf},
      {""},
      {c.economizer ? "" : "' ','Effectiveness of the llsl heat exchanger = ',F4.2,/"},
      {"' ','Saturation temperature drop ','in the suction line   (','" + u.t + "',') =  ',F4.1,"
       "/,' ','Saturation temperature drop ','in the discharge line (','" + u.t + "',') =  ',"
       "F4.1"},
      {""},
      {"' ','Parasitic powers (kW): indoor fan  =',F6.3,6X,'outdoor fan  =',F6.3,/,' ',23X,"
       "'controls    =',F6.3,/,/",
       "parasitic"},
      {"' ----------------------THERMODYNAMIC CYCLE RESULTS','---------------------------',/,/,"
       "' ',1X,'   STATE                T        P       H','         V         S        XQ'"},
      {eng ? "25X,'(','F',')     (','psi',')  (','Btu/lb',') (','ft^3/lb',')  ','Btu/(lb F)',/"
           : "25X,'(','" + u.t + "',')     (','kPa',')  (','kJ/kg',')  (','m^3/kg',')  '," +
                 quoted(u.s) + ",/"},
  };
  r.insert(r.end(), exchangers.begin(), exchangers.end());
  for (const std::string& row : c.rows) {
    const std::string number = row.substr(0, 2);
    // A number such as 2a cannot be read by I2, so it is matched as text and adds no value.
    // Numbered rows thus keep seven numbers, the others six.
    const std::string head = number[1] >= 'a' ? "' ','" + number + "'" : "' ',I2";
    // A row of another length would shift the fields behind the label and show up as a confusing
    // mismatch; this names the row itself.
    EXPECT_EQ(row.size(), 20U) << row;
    // The key has no leading blank, so " 3" and "11" are found as "state 3" and "state 11".
    r.push_back({head + ",2X," + quoted(row.substr(2)) + "," + kStateRow.substr(8),
                 "state " + (number[0] == ' ' ? number.substr(1) : number)});
  }
  const std::string h = quoted(u.h);
  if (c.economizer) {
    r.push_back({"' ',/,'Note: Work, Qevap and Qcond are based on per unit',' mass through the "
                 "evaporator'"});
  }
  // Five numbers from two lines under one key: work, evaporator heat, condenser heat, COPc and
  // COPh, in that order.
  r.push_back({"' ',/,1X,4X,'Work =',F7.2,' '," + h + ",'   Qevap =',F7.2,' '," + h +
                   ",'   Qcond =',F7.2,' '," + h + ",/,5X,23X,'COPc  =',F8.3,'         COPh  =',"
                   "F8.3",
               "cycle"});
  r.push_back({"5X,'Two-phase glide:  evaporator =',F6.1,1X," + t + ",5X,'condenser =',F6.1,1X," +
               t});
  r.push_back({"' ',4X,'Condenser superheat',10X,'=',F6.1,' '," + t + ",5X,'P(3)/P(2) =',F7.2",
               "superheat"});
  // The multi-stage report has no llsl lines, so they must not be expected there: an extra record
  // would shift every line after it.
  if (!c.economizer) {
    r.push_back({"' ',4X,'Liquid line subcooling due to llsl heat transfer',5X,'=',F6.1,1X," + t +
                 ",/,' ',4X,'Suction vapor superheat due to llsl heat transfer    =',F6.1,1X," +
                 t});
  }
  const std::string vc = quoted(u.volcap);
  r.push_back({"5X,'Volumetric capacity:',5X,'cooling',17X,'heating',/,' ',7X,'@ vol. eff. = ',"
               "F4.2,2X,F8.1,' '," + vc + ",7X,F8.1,' '," + vc + ",/"});
  r.push_back({"' ',/,' ','---------------------COMPRESSOR AND SYSTEM RESULTS',"
               "'---------------------------',/"});
  r.push_back({"' ','Compressor power            =',F8.3,1X,'kW'", "power"});
  r.push_back({"' ','Compressor COP: COPc        =',F8.3,17X,'COPh =',F8.3", "compressor cop"});
  r.push_back({eng ? "' ','Compr. suc. vol. flow rate  =',F8.3,' ft^3/h'"
                   : "' ','Compr. suc. vol. flow rate  =',F8.3,' m^3/h'"});
  // Both branches keep a mass flow and then the total power under "total", so entry 1 is the power
  // for either cycle. The evaporator's flow has a key of its own only in the economizer.
  if (!c.economizer) {
    r.push_back({eng ? "' ',/,' ','Refrigerant mass flow rate =',F8.1,1X,'lb/h',5X,'Total "
                       "power =',F8.3,1X,'kW'"
                     : "' ',/,' ','Refrigerant mass flow rate  =',1P,E11.4,1X,'kg/s',2X,'Total "
                       "power =',0P,F8.3,1X,'kW'",
                 "total"});
  } else {
    r.push_back({eng ? "' ',/,' ','Refrigerant mass flow rate through evaporator =',F6.1,1X,"
                       "'lb/h'"
                     : "' ',/,' ','Refrigerant mass flow rate through evaporator =',1P,E11.4,"
                       "1X,'kg/s'",
                 "evaporator"});
    r.push_back({eng ? "' ','Total refrig mass flow rate =',F6.1,1X,'lb/h',7X,'Total power =',"
                       "F8.3,1X,'kW'"
                     : "' ','Total refrig mass flow rate =',1P,E11.4,1X,'kg/s',2X,'Total "
                       "power =',0P,F8.3,1X,'kW'",
                 "total"});
  }
  const std::string q = quoted(u.heat);
  r.push_back({"' ','Cooling capacity:',1X,'evaporator=',F8.3,1X," + q + ",6X,'system   =',F8.3,"
               "1X," + q, "cooling"});
  r.push_back({"' ','Heating capacity:',1X,'condenser =',F8.3,1X," + q + ",6X,'system   =',F8.3,"
               "1X," + q, "heating"});
  r.push_back({"' ',6X,'System COP:',1X,'COPc,sys  =',1X,F7.3,13X,'COPh,sys = ',F7.3",
               "system cop"});
  r.push_back({""});
  r.push_back({"' ',/,' ','----------------------------HEAT EXCHANGERS RESULTS',"
               "'--------------------------',/"});
  r.push_back({"' ','" + std::string(35, ' ') + "','             Evaporator','       Condenser'"});
  // The English line has fewer blanks in front of its longer unit text.
  r.push_back({eng ? "' ','UA                           (','kBtu/(h F)',') = ',7X,F7.3,9X,F7.3"
                   : "' ','UA                                 (','" + u.ua +
                         "',') = ',7X,F7.3,9X,F7.3"});
  return r;
}

// The results file of the English call (the last of a run).
std::vector<Expected> results_file_records(const Cycle& c) {
  std::vector<Expected> r = {{"' THERMODYNAMIC CYCLE RESULTS'"}};
  const char* titles[] = {"Temperatures", "Pressures", "Enthalpies", "Spec. volumes",
                          "Spec. entropies", "Qualities"};
  // One letter for each title, in the same order. The array ends with a null character as well,
  // which the loop up to 6 leaves out.
  const char letters[] = "TPHVSX";
  for (int s = 0; s < 6; ++s) {
    r.push_back({"' " + std::string(titles[s]) + "'"});
    std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i) names.push_back(std::to_string(i));
    // The extra states follow after state 11 in each block, unlike the reports, which print 2a and
    // 2b between 2 and 3.
    if (c.economizer) names.insert(names.end(), {"2a", "2b", "8a", "8b"});
    for (const std::string& n : names) {
      std::string label = std::string(1, letters[s]) + n;
      // Pads T1 to the width of T11 and T2a. The key below is made without the padding and stays
      // "T1".
      label.resize(3, ' ');
      r.push_back({"' ','" + label + " =',2X,F12.5", std::string(1, letters[s]) + n});
    }
  }
  std::vector<std::string> cycle = {"     Work =", "    Qevap =", "    Qcond =", "     COPc =",
                                    "     COPh =", " Glide,ev =", " Glide,cd =", "  Tsup,cd =",
                                    "P(3)/P(2) ="};
  if (!c.economizer) cycle.insert(cycle.end(), {"Liq.l.sub =", "Suc.v.sup ="});
  cycle.insert(cycle.end(), {"   Qvol,c =", "   Qvol,h ="});
  for (const std::string& label : cycle) r.push_back({quoted(label) + ",G14.7", label});
  r.push_back({""});
  r.push_back({"' COMPRESSOR AND SYSTEM RESULTS'"});
  std::vector<std::string> system = {"Power,com =", "COPcomp,c =", "COPcomp,h =", "      cfm =",
                                     "  cfm/ton ="};
  const std::vector<std::string> flows = {"Flow_rate =", "Power,tot =", " Qcool,ev =",
                                          "Qcool,sys =", " Qheat,cd =", "Qheat,sys =",
                                          " COPc,sys =", " COPh,sys ="};
  for (const std::string& label : flows) {
    if (!c.economizer) {
      system.push_back(label);
    } else {
      // The 24-character labels of the multi-stage cycles.
      std::string wide = label.substr(0, label.size() - 1);
      while (wide.back() == ' ') wide.pop_back();
      // The single flow line becomes two here, as the evaporator and the condenser carry different
      // flows in a multi-stage cycle.
      if (label == "Flow_rate =") {
        system.push_back("Flow_rate through evap =");
        system.push_back("Flow_rate total        =");
        continue;
      }
      // "Power,tot" is filled up to 23 characters before the '='. The lambda system() in the test
      // builds its keys in the same way.
      wide.resize(23, ' ');
      system.push_back(wide + "=");
    }
  }
  for (const std::string& label : system) r.push_back({quoted(label) + ",G14.7", label});
  return r;
}

// A line-sizing report without footnotes.
std::vector<Expected> line_sizing_records(bool eng) {
  const std::string rule = "' " + std::string(78, '=') + "'";
  std::vector<Expected> r = {
      {""},
      {"' Outside',4X,' Length',5X,' Vapor',5X,'  Length',4X,'   Vapor',4X,'  Length',3X,"
       "'  Liquid'"},
      {"' Diameter',1X,'Suction line',1X,'Velocity',1X,' Discharge line',1X,'Velocity',1X,"
       "' Liquid line','  Velocity'"},
      {eng ? "2X,' (in)',7X,'(ft)',5X,'(ft/min)',7X,'(ft)',6X,'(ft/min)',6X,'(ft)',5X,'(ft/min)'"
           : "2X,' (mm)',7X,' (m)',5X,' (m/min)',7X,' (m)',6X,' (m/min)',6X,' (m)',5X,' (m/min)'"},
      {rule},
  };
  // Eighteen tube sizes, each with a key of its own. The diameter comes first, then a length and a
  // velocity for each of the three lines.
  for (int i = 0; i < 18; ++i) {
    r.push_back({"F8.3,4X,1P,E9.3,2X,E9.3,4X,E9.3,3X,E9.3,3X,E9.3,2X,E9.3",
                 "size " + std::to_string(i)});
  }
  const std::vector<Expected> tail = {
      {rule},
      {"' ','Refrigerant line length and velocity values are ','for straight type L tubing for'"},
      {"' ','the refrigerant mass flow rate',' and pressure drops used in the cycle "
       "simulation.'"},
      {"' ','For the liquid line, the line length is ','calculated for the pressure drop'"},
      {"' ','that would result in bringing the subcooled ','refrigerant to flashing.'"},
      {std::string("' ','Refrigerant mass flow rate:',1X,F7.1,") + (eng ? "' lb/h'" : "' kg/h'"),
       "flow"},
      {"' Pressure drops'"},
      {std::string("3X,'Suction line:   ',F6.1,1X,") + (eng ? "'psi'" : "'kPa'")},
      {std::string("3X,'Discharge line: ',F6.1,1X,") + (eng ? "'psi'" : "'kPa'")},
      {std::string("3X,'Liquid line:    ',F6.1,1X,") + (eng ? "'psi'" : "'kPa'")},
      {rule},
  };
  r.insert(r.end(), tail.begin(), tail.end());
  return r;
}

// ---- the checks ----------------------------------------------------------------------------

// The result-array slot of a state row: main states 1-11 at 0-10, extra state k at 10 + k.
std::size_t slot_of(const std::string& number) {
  // The lettered states come first because stoi would read "2a" as 2 and return the slot of state
  // 2. 8a is extra state 7 and so has slot 10 + 7 = 17.
  if (number == "2a") return 11;
  if (number == "2b") return 12;
  if (number == "8a") return 17;
  if (number == "8b") return 18;
  return static_cast<std::size_t>(std::stoi(number)) - 1;
}

// Half a unit of the last printed digit of F fields.
constexpr double kF1 = 0.05 + 1e-9, kF2 = 0.005 + 1e-9, kF3 = 0.0005 + 1e-9;

// |a/b - printed| within the rounding of a, b (half units da, db) and the printed one.
void expect_ratio(double printed, double half_unit, double a, double da, double b, double db) {
  const double r = a / b;
  const double spread = da / std::abs(b) + std::abs(r) * db / std::abs(b);
  EXPECT_NEAR(printed, r, half_unit + spread * 1.0001);
}

class ReportFiles : public ::testing::TestWithParam<Cycle> {};

// Checks the form of all six files first and collects their numbers, then follows these from the
// solver's arrays to the reports and on to the results and line-sizing files. Printed numbers are
// compared within the rounding of their formats, so a tolerance has to change when a format does.
TEST_P(ReportFiles, EveryLineFollowsItsFormatAndEveryNumberItsSource) {
  const Cycle& c = GetParam();
  // Each cycle writes into a folder of its own, since the file names are the same for both runs.
  const cycle_test::ScratchFolder base(std::string("vapron_report_files_") +
                                       (c.economizer ? "economizer" : "single"));
  const RunOutcome run = run_example(c.example, base.path());
  // Fatal: if the run gave no results, the checks below would only repeat that in hundreds of
  // lines.
  ASSERT_FALSE(std::isnan(run.results.temperature[0]));
  const auto& res = run.results;

  std::array<Numbers, 3> reports;
  for (std::size_t k = 0; k < kUnits.size(); ++k) {
    reports[k] = check_file(base.path() / kUnits[k].file, report_records(c, kUnits[k]));
  }
  const Numbers spread = check_file(base.path() / "SPREAD2.txt", results_file_records(c));
  const Numbers line_si = check_file(base.path() / "line_SIC.txt", line_sizing_records(false));
  const Numbers line_eng = check_file(base.path() / "line_ENG.txt", line_sizing_records(true));

  // State rows: SI kelvin = the result arrays; Celsius and English converted from them.
  for (const std::string& row : c.rows) {
    std::string number = row.substr(0, 2);
    if (number[0] == ' ') number = number.substr(1);
    SCOPED_TRACE("state " + number);
    const std::size_t i = slot_of(number);
    const double t = res.temperature[i], p = res.pressure[i], h = res.enthalpy[i];
    const double v = res.specific_volume[i], s = res.entropy[i];
    // The offset is 273.15 in single precision, and the other constants are rounded likewise. A
    // plain 273.15 would move the result by 1.1e-5 F, more than the results file's tolerance of
    // 5e-6.
    const double tf = (t - 273.1499938964844) * 9.0 / 5.0 + 32.0;
    const double psi = p / 6.894999980926514;
    const double btu = h * 0.4299300014972687;
    const double ft3 = v / 0.0624300017952919;
    const double sf = s * 0.2388399988412857;
    // Rows in the order of kUnits, columns in the order of the printed row; only the temperature
    // differs between the two SI reports.
    const std::array<std::array<double, 5>, 3> expected = {{
        {t, p, h, v, s},
        {t - 273.1499938964844, p, h, v, s},
        {tf, psi, btu, ft3, sf},
    }};
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(kUnits[k].file);
      const std::vector<double>& row_numbers = reports[k]["state " + number];
      // (number,) T, P, H, V, S, XQ
      const bool numbered = std::isdigit(static_cast<unsigned char>(number.back())) != 0;
      // Fatal, because the pointer below reads six numbers behind the optional state number.
      ASSERT_EQ(row_numbers.size(), numbered ? 7U : 6U);
      const double* n = row_numbers.data() + (numbered ? 1 : 0);
      if (numbered) {
        EXPECT_EQ(row_numbers[0], std::stod(number));
      }
      EXPECT_NEAR(n[0], expected[k][0], kF1);
      EXPECT_NEAR(n[1], expected[k][1], kF1);
      EXPECT_NEAR(n[2], expected[k][2], kF1);
      // E7.2E1: three significant digits.
      EXPECT_NEAR(n[3], expected[k][3], 0.005 * std::pow(10.0, std::floor(std::log10(n[3]))));
      EXPECT_NEAR(n[4], expected[k][4], 0.000005 + 1e-12);
      // The result arrays used here hold no quality, so it is checked for its range and, further
      // down, against the results file.
      EXPECT_GE(n[5], 0.0);
      EXPECT_LE(n[5], 1.0);
    }
    // The English results file, to its five decimals.
    const std::array<double, 5> eng = expected[2];
    const char letters[] = "TPHVS";
    for (std::size_t q = 0; q < 5; ++q) {
      const std::vector<double>& f = spread.at(std::string(1, letters[q]) + number);
      ASSERT_EQ(f.size(), 1U);
      // The relative part matters for large values, where rounding in the conversion adds to the
      // five printed decimals.
      EXPECT_NEAR(f[0], eng[q], 0.000005 + 1e-9 * std::abs(eng[q]));
    }
    EXPECT_NEAR(spread.at("X" + number)[0], reports[2]["state " + number].back(), 0.0005 + 1e-9);
  }

  // COPs: the printed heat flows over the printed work or power.
  std::array<double, 3> evaporator_flow{};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(kUnits[k].file);
    // Not const, because the [] of a map may insert. A key that is missing gives an empty vector,
    // so the sizes are asserted before most of the numbers are used.
    Numbers& n = reports[k];
    const auto& cycle = n["cycle"];  // W, Qevap, Qcond, COPc, COPh
    ASSERT_EQ(cycle.size(), 5U);
    // The printed heats go into the COPs as they stand, so this holds in each unit system: the
    // units of heat and work cancel.
    expect_ratio(cycle[3], kF3, cycle[1], kF2, cycle[0], kF2);
    expect_ratio(cycle[4], kF3, cycle[2], kF2, cycle[0], kF2);
    // Compared exactly, as both lines print the same two figures with F8.3.
    EXPECT_EQ(n["compressor cop"], std::vector<double>(cycle.begin() + 3, cycle.end()));
    // System COPs: capacities over the total power; English heat flows in kBtu/h.
    const double to_kw = k == 2 ? 1.0 / 3.412322184485847 : 1.0;
    ASSERT_EQ(n["total"].size(), 2U);
    const double total = n["total"][1];
    const auto& cool = n["cooling"];
    const auto& heat = n["heating"];
    const auto& sys = n["system cop"];
    ASSERT_EQ(sys.size(), 2U);
    expect_ratio(sys[0], kF3, cool[1] * to_kw, kF3 * to_kw, total, kF3);
    expect_ratio(sys[1], kF3, heat[1] * to_kw, kF3 * to_kw, total, kF3);
    // The total power: the compressor, the fans and the controls.
    const auto& parasitic = n["parasitic"];
    ASSERT_EQ(parasitic.size(), 3U);
    // Five numbers are involved, each rounded to three decimals, hence five half units.
    EXPECT_NEAR(total, n["power"][0] + parasitic[0] + parasitic[1] + parasitic[2], 5 * kF3);
    // The pressure ratio of the printed states 3 and 2.
    const double p3 = n["state 3"][2], p2 = n["state 2"][2];
    expect_ratio(n["superheat"][1], kF2, p3, kF1, p2, kF1);
    evaporator_flow[k] = c.economizer ? n["evaporator"].at(0) : n["total"][0];
    // The English heat flows are the SI ones in kBtu/h.
    if (k == 2) {
      for (const char* key : {"cooling", "heating"}) {
        for (std::size_t j = 0; j < 2; ++j) {
          // Dividing by 1 / 3.4123 multiplies the SI flow, and its rounding error, by 3.4123. The
          // constant itself has no rounding, hence the 0.
          expect_ratio(n[key][j], kF3, reports[0][key][j], kF3, 1.0 / 3.412322184485847, 0.0);
        }
      }
    }
  }
  // kg/s to lb/h through the heat flow over the enthalpy difference, both converted.
  EXPECT_NEAR(evaporator_flow[2], evaporator_flow[0] * 3412.322184485847 / 0.4299300014972687,
              kF1 + evaporator_flow[2] * 1e-4);
  // Kelvin and Celsius reports print the flow in the same unit and format, so the numbers agree
  // exactly.
  EXPECT_EQ(evaporator_flow[0], evaporator_flow[1]);

  // The English results file holds the English report's figures to more digits.
  Numbers& eng = reports[2];
  const auto& cycle = eng["cycle"];
  // Units and figures are those of the English report. One tolerance serves all pairs, set by the
  // superheat, which has the fewest decimals.
  const std::vector<std::pair<const char*, double>> same = {
      {"     Work =", cycle[0]},  {"    Qevap =", cycle[1]},          {"    Qcond =", cycle[2]},
      {"     COPc =", cycle[3]},  {"     COPh =", cycle[4]},          {"COPcomp,c =", cycle[3]},
      {"COPcomp,h =", cycle[4]},  {"Power,com =", eng["power"][0]},   {"  Tsup,cd =", eng["superheat"][0]},
      {"P(3)/P(2) =", eng["superheat"][1]},
  };
  for (const auto& [label, printed] : same) {
    SCOPED_TRACE(label);
    EXPECT_NEAR(spread.at(label)[0], printed, kF1);
  }
  const double w = spread.at("     Work =")[0];
  // Both sides come from the seven-digit results file, which tests the COP far more closely than
  // the report's three decimals can.
  EXPECT_NEAR(spread.at("     COPc =")[0], spread.at("    Qevap =")[0] / w, 5e-6);
  EXPECT_NEAR(spread.at("     COPh =")[0], spread.at("    Qcond =")[0] / w, 5e-6);
  // Gives the value for a label in either cycle's spelling, padded to 23 characters or followed by
  // " =". A label that is not in the file makes at() throw and so fails the test.
  auto system = [&](const std::string& label) {
    return spread.at(c.economizer ? label + std::string(23 - label.size(), ' ') + "="
                                  : label + " =")[0];
  };
  const double total = system("Power,tot");
  EXPECT_NEAR(total, eng["total"][1], kF3);
  EXPECT_NEAR(system(" Qcool,ev"), eng["cooling"][0], kF3);
  EXPECT_NEAR(system("Qcool,sys"), eng["cooling"][1], kF3);
  EXPECT_NEAR(system("Qheat,sys"), eng["heating"][1], kF3);
  EXPECT_NEAR(system(" COPc,sys"), system("Qcool,sys") / 3.412322184485847 / total, 5e-6);
  EXPECT_NEAR(system(" COPh,sys"), system("Qheat,sys") / 3.412322184485847 / total, 5e-6);
  if (c.economizer) {
    EXPECT_NEAR(spread.at("Flow_rate through evap =")[0], evaporator_flow[2], kF1);
    EXPECT_NEAR(spread.at("Flow_rate total        =")[0], eng["total"][0], kF1);
  } else {
    EXPECT_NEAR(spread.at("Flow_rate =")[0], evaporator_flow[2], kF1);
  }

  // Line sizing: the flow of the evaporator, in kg/h and lb/h.
  EXPECT_NEAR(line_si.at("flow")[0], evaporator_flow[0] * 3600.0,
              evaporator_flow[0] * 3600.0 * 5e-5 + kF1);
  // Both numbers are printed in lb/h with one decimal, so two half units may add up.
  EXPECT_NEAR(line_eng.at("flow")[0], evaporator_flow[2], 2 * kF1);
  // The tube sizes in ascending order, the English ones the SI ones in inches.
  for (int i = 0; i < 18; ++i) {
    const double mm = line_si.at("size " + std::to_string(i))[0];
    const double in = line_eng.at("size " + std::to_string(i))[0];
    // The rounding of the inch value is stretched by 25.4 as well: 0.0005 + 0.0127 = 0.0132 mm.
    EXPECT_NEAR(mm, in * 25.4, 0.0005 + 0.0005 * 25.4);
    if (i > 0) {
      // Strictly greater, so a size that is printed twice fails too.
      EXPECT_GT(in, line_eng.at("size " + std::to_string(i - 1))[0]);
    }
  }
}

// One run of each kind is enough to reach both branches of the record builders. The rows have to
// stand in printed order, as check_file compares line after line.
INSTANTIATE_TEST_SUITE_P(
    Runs, ReportFiles,
    ::testing::Values(
        Cycle{"r134a_single_stage_si_k.req",
              "R134a single-stage water chiller",
              "Single-Stage Cycle",
              false,
              {" 1Compr. shell inlet", " 2Cylinder inlet    ", " 3Cylinder outlet   ",
               " 4Condenser inlet   ", " 5Cond. sat. vapor  ", " 6Cond. sat. liquid ",
               " 7Condenser outlet  ", " 8Exp. device inlet ", " 9Evaporator inlet  ",
               "10Evap. sat. vapor  ", "11Evaporator outlet "}},
        Cycle{"r134a_economizer_si_k.req",
              "R134a economizer cycle, one flash tank",
              "Two-Stage Economizer Cycle",
              true,
              {" 1Compr. shell inlet", " 2Cylinder inlet    ", "2aIntermediate comp.",
               "2bIntermediate mixed", " 3Cylinder outlet   ", " 4Condenser inlet   ",
               " 5Cond. sat. vapor  ", " 6Cond. sat. liquid ", " 7Condenser outlet  ",
               " 8Separator inlet   ", "8aSat. vap. out sep.", "8bSat. liq. out sep.",
               " 9Evaporator inlet  ", "10Evap. sat. vapor  ", "11Evaporator oulet  "}}),
    [](const ::testing::TestParamInfo<Cycle>& p) {
      // Test names in googletest must be unique and may hold only letters, digits and underscores,
      // so the example's file name would not do.
      return std::string(p.param.economizer ? "Economizer" : "SingleStage");
    });

}  // namespace
}  // namespace vapron
