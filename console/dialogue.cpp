// The console input dialogue: start values, the review list, the input pass and the save
// question.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/api.h"
#include "console/console_io.h"

namespace vapron {

namespace {

using console_io::f;
using console_io::say;
using console_io::say_blank;

// The unit labels of a set: temperature, capacity, power and pressure.
struct Labels {
  // Takes one input set, owned by the caller, through choice, review and change.
  // RUN_CONSOLE_DIALOGUE asks for the cycle type, fills the set from defaults or a saved file,
  // lists it, and repeats input pass and listing until the user wants no more changes; then it
  // offers to save. ENTER_CONSOLE_INPUTS is that pass: earlier answers decide which later prompts
  // appear and how they are worded. The prompts go through ask_real and ask_digit, which repeat a
  // question until an answer is accepted and return false, with ierr set, only when the input
  // ends.
  std::string t, c, w, p;
  // A unit_system of 1 gives C, kW and kPa, other values F, tons and psi. Powers stay in kW in
  // both systems, so c and w differ only in British units.
  explicit Labels(const ConsoleOptions& o)
      : t(o.unit_system == 1 ? "C" : "F"),
        c(o.unit_system == 1 ? "kW" : "tons"),
        w("kW"),
        p(o.unit_system == 1 ? "kPa" : "psi") {}
};

// A real prompt: before, the present value in Fw.d, after; the range with both bounds.
struct RealPrompt {
  std::string before;
  // These only shape the shown value: a stored 1.25 shown with one decimal is still kept in full
  // by a blank answer.
  int w, d;
  std::string after;
  double low, high;
};

// Asks until an answer is read and in range; a blank keeps the field (or the reset value,
// which is put back before every showing). False only at the end of the input.
bool ask_real(const RealPrompt& q, double& field, int& ierr, ErrorText& herr,
              std::optional<double> reset = std::nullopt) {
  for (;;) {
    // Drops the value the field held on entry, so that a blank means the reset value: with a reset
    // of 10000, a field of 9000 is shown as 10000 and a blank stores 10000.
    if (reset) field = *reset;
    say(q.before + f(field, q.w, q.d) + q.after);
    double answer = 0.0;
    bool ok = false;
    // On a blank the answer becomes the field's own value, which then goes through the same range
    // test as a typed one. A present 0.0 with a lower bound of 1e-6 therefore cannot be kept: the
    // question comes again.
    READ_REAL_OR_KEEP(field, answer, ok, ierr, herr);
    if (ierr != 0) return false;
    if (!ok) continue;
    // high goes before low in this call; with the two swapped, every answer would be refused. A
    // refused answer leaves the field as it was.
    ACCEPT_IN_RANGE(field, answer, q.high, q.low, ok);
    if (ok) return true;
  }
}

// Shows the lines and reads the digit until it is accepted; a blank keeps the option.
bool ask_digit(const std::vector<std::string>& lines, std::int32_t& option, std::int32_t low,
               std::int32_t high, int& ierr, ErrorText& herr) {
  for (;;) {
    for (const std::string& line : lines) say(line);
    bool ok = false;
    // The option is both the default, passed by value, and the target. A blank keeps it without a
    // test against low and high. Otherwise only the first character counts, so 25 is read as 2,
    // and a refused character leaves the option unchanged.
    READ_DIGIT_OR_KEEP(option, option, low, high, ok, ierr, herr);
    if (ierr != 0) return false;
    if (ok) return true;
  }
}

// Efficiencies are fractions: 0.85 and 1.0 pass, while 85, 1.01 and 0.05 are refused.
constexpr double kEfficiencyLow = 0.1, kEfficiencyHigh = 1.000001;
constexpr double kPressureLow = 1e-6, kPressureHigh = 1e9;
// kSmall lies just below zero, so as a lower bound it lets 0 pass and refuses -0.1. Temperatures
// that may be negative use -kBig instead.
constexpr double kBig = 9.9e10, kSmall = -1e-8;

bool ask_stages(ConsoleOptions& o, int& ierr, ErrorText& herr) {
  // Set before asking, so that a blank means 2, as the prompt says, even if 3 stages were selected
  // before.
  o.economizer_stages = 2;
  return ask_digit({"     Does the economizer cycle have 2 or 3 stages [2]? ..............:"},
                   o.economizer_stages, 2, 3, ierr, herr);
}

bool compressor_prompts(bool second, ConsoleNumbers& n, int& ierr, ErrorText& herr) {
  const std::string no = second ? "2" : "1";
  const RealPrompt qs[3] = {
      {"+    Isentropic efficiency for compressor No. " + no + " [", 8, 2, "]..........: ",
       kEfficiencyLow, kEfficiencyHigh},
      {"+    Volumetric efficiency for compressor No. " + no + " [", 8, 2, "]..........: ",
       kEfficiencyLow, kEfficiencyHigh},
      {"+    Electric motor efficiency for compressor No. " + no + " [", 8, 2, "]......: ",
       kEfficiencyLow, kEfficiencyHigh}};
  // Field k belongs to question k. The first compressor uses the same fields as the
  // single-compressor prompts; the second moves all three pointers to the _2 fields.
  double* fields[3] = {&n.isentropic_efficiency, &n.volumetric_efficiency, &n.motor_efficiency};
  if (second) {
    fields[0] = &n.isentropic_efficiency_2;
    fields[1] = &n.volumetric_efficiency_2;
    fields[2] = &n.motor_efficiency_2;
  }
  for (int k = 0; k < 3; ++k)
    if (!ask_real(qs[k], *fields[k], ierr, herr)) return false;
  return true;
}

}  // namespace

// Three fields change meaning with condenser_input, so their labels are chosen from it:
// condenser_temperature is the gas cooler pressure for 4, condenser_subcooling is the gas cooler
// outlet temperature for 4 and 5, and discharge_line_loss is a pressure drop above 3. The prompts
// of ENTER_CONSOLE_INPUTS split the same way and must stay in step with this list.
void LIST_CONSOLE_INPUTS(const ConsoleOptions& o, const ConsoleNumbers& n) {
  const Labels u(o);
  const bool si = o.unit_system == 1;
  if (o.cycle_type == 2) {
    say("+    Eonomizer cycle selected");
    say_blank();
  }
  if (o.compressor_input == 1) {
    say("+    Isentropic efficiency................................: [" +
        f(n.isentropic_efficiency, 8, 2) + "]");
    say("+    Volumetric efficiency................................: [" +
        f(n.volumetric_efficiency, 8, 2) + "]");
    say("+    Electric motor efficiency............................: [" +
        f(n.motor_efficiency, 8, 2) + "]");
  } else if (o.compressor_input == 2) {
    static constexpr const char* kMaps[3] = {"+    3-Ton compressor with R-32/R-134a",
                                             "+    2-Ton compressor with R-22",
                                             "+    8-Ton compressor with R-22"};
    // The choice counts from 1 and kMaps from 0, so 3 picks kMaps[2]. The test keeps any other
    // choice from reading outside the array; it prints no line.
    if (o.compressor_choice >= 1 && o.compressor_choice <= 3) say(kMaps[o.compressor_choice - 1]);
  }
  if (si) {
    say("+    System cooling capacity (" + u.w + ").........................: [" +
        f(n.cooling_capacity, 8, 2) + "]");
  } else {
    say("+    System cooling capacity (" + u.c + ").......................: [" +
        f(n.cooling_capacity, 8, 2) + "]");
  }
  say_blank();
  if (o.evaporator_input == 2) {
    say("+    Evaporator average temperature (" + u.t + ")...................: [" +
        f(n.evaporator_temperature, 8, 1) + "]");
  } else {
    say("+    Evaporator dew point temperature (" + u.t + ").................: [" +
        f(n.evaporator_temperature, 8, 1) + "]");
  }
  say("+    Evaporator superheat (" + u.t + ").............................: [" +
      f(n.evaporator_superheat, 8, 1) + "]");
  const std::string tc = f(n.condenser_temperature, 8, 1) + "]";
  switch (o.condenser_input) {
    case 1: say("+    Condenser bubble point temperature (" + u.t + ")...............: [" + tc); break;
    case 2: say("+    Condenser average temperature (" + u.t + ")....................: [" + tc); break;
    case 3: say("+    Condenser dew point temperature (" + u.t + ")..................: [" + tc); break;
    case 4: say("+    Gas cooler pressure (" + u.p + ")............................: [" + tc); break;
    case 5: say("+    Optimized gas cooler pressure"); break;
    default: break;
  }
  if (o.condenser_input >= 1 && o.condenser_input <= 3) {
    say("+    Condenser subcooling (" + u.t + ").............................: [" +
        f(n.condenser_subcooling, 8, 1) + "]");
  } else if (o.condenser_input == 4 || o.condenser_input == 5) {
    say("+    Gas cooler outlet temperature (" + u.t + ")....................: [" +
        f(n.condenser_subcooling, 8, 1) + "]");
  }
  say_blank();
  say("+    Effectiveness of suction/discharge lines HX..........: [" +
      f(n.line_hx_effectiveness, 8, 2) + "]");
  say("+    Indoor fan power (" + u.w + ")................................: [" +
      f(n.indoor_fan_power, 8, 2) + "]");
  say("+    Outdoor fan power (" + u.w + ")...............................: [" +
      f(n.outdoor_fan_power, 8, 2) + "]");
  say("+    Power for controls (" + u.w + ")..............................: [" +
      f(n.controls_power, 8, 2) + "]");
  say_blank();
  say("+    Bubble point temperature loss in suction line (" + u.t + ")....: [" +
      f(n.suction_line_loss, 8, 2) + "]");
  if (o.condenser_input <= 3) {
    say("+    Dew point temperature loss in discharge line (" + u.t + ").....: [" +
        f(n.discharge_line_loss, 8, 2) + "]");
  } else {
    say("+    Pressure drop in discharge line (" + u.p + ")................: [" +
        f(n.discharge_line_loss, 8, 2) + "]");
  }
}

// Each answer goes into o and n as soon as it is accepted. If the input ends midway, the answers
// already given stay, so the caller gets a partly changed set together with ierr.
void ENTER_CONSOLE_INPUTS(ConsoleOptions& o, ConsoleNumbers& n, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const Labels u(o);
  const bool si = o.unit_system == 1;

  // Steps 1 and 2: the cycle.
  bool keep = false;
  // Indexed by cycle_type - 1. A cycle type outside 1 to 3 skips the question; keep is then still
  // false, so the full choice is asked.
  static constexpr const char* kKeep[3] = {
      "+    Keep the presently selected cycle without economizer? (Y/N) [Y]...:",
      "+    Keep the presently selected economizer cycle? (Y/N) [Y]........:",
      "+    Keep the presently selected two-stage compression cycle? (Y/N) [Y]..:"};
  if (o.cycle_type >= 1 && o.cycle_type <= 3 &&
      !console_io::ask_yes_no(kKeep[o.cycle_type - 1], true, "ENTER_CONSOLE_INPUTS", keep, ierr,
                              herr))
    return;
  // The stages are asked only when cycle 2 is chosen here; a user who keeps the economizer cycle
  // also keeps its number of stages.
  if (!keep) {
    if (!ask_digit({" Choose which type of cycle you wish to simulate?",
                    "     1 = Cycle without economizer", "     2 = Cycle with economizer",
                    "     3 = Two-stage compression with intercooling"},
                   o.cycle_type, 1, 3, ierr, herr))
      return;
    if (o.cycle_type == 2 && !ask_stages(o, ierr, herr)) return;
  }

  // Step 3: the compressor input.
  if (o.cycle_type == 1) {
    // Read before the prompt is built, to put the present-selection mark on the right line.
    const bool keyed = o.compressor_input == 1;
    if (!ask_digit({"+    Which compressor input do you prefer?",
                    keyed ? "        Key-in compressor data [1 = present selection]"
                          : "        Key-in compressor data [1]",
                    keyed ? "        Compressor map         [2]"
                          : "        Compressor map         [2 = present selection]"},
                   o.compressor_input, 1, 2, ierr, herr))
      return;
  }

  // Step 4: the compressor data.
  if (o.compressor_input == 1 && o.cycle_type <= 2 && o.economizer_stages <= 2) {
    const RealPrompt qs[3] = {
        {"+    Isentropic efficiency [", 8, 2, "]...............................: ",
         kEfficiencyLow, kEfficiencyHigh},
        {"+    Volumetric efficiency [", 8, 2, "]...............................: ",
         kEfficiencyLow, kEfficiencyHigh},
        {"+    Electric motor efficiency [", 8, 2, "]...........................: ",
         kEfficiencyLow, kEfficiencyHigh}};
    double* fields[3] = {&n.isentropic_efficiency, &n.volumetric_efficiency,
                         &n.motor_efficiency};
    for (int k = 0; k < 3; ++k)
      if (!ask_real(qs[k], *fields[k], ierr, herr)) return;
  }
  if (o.cycle_type == 1 && o.compressor_input == 2) {
    if (!ask_digit({"+    Which compressor?", "        3-Ton compressor with R-32/R-134a    [1]",
                    "        2-Ton compressor with R-22           [2]",
                    "        8-Ton compressor with R-22           [3]"},
                   o.compressor_choice, 1, 3, ierr, herr))
      return;
    // With the map and choice 1, neither capacity prompt of step 7 appears and cooling_capacity
    // keeps its value; choice 2 leads to the multiplier prompt.
    if (!ask_digit({"     Use compressor capacity?                [1]",
                    "     Use compressor capacity multiplier?     [2]"},
                   o.capacity_choice, 1, 2, ierr, herr))
      return;
  }
  if (o.cycle_type == 3 || o.economizer_stages == 3) {
    if (!compressor_prompts(false, n, ierr, herr) || !compressor_prompts(true, n, ierr, herr))
      return;
  }

  // Steps 5 and 6: the intermediate pressures.
  if (o.economizer_stages == 2 &&
      !ask_digit({"+    Specify [1] or optimize [2] intermediate pressure [default = 1]:"},
                 o.intermediate_pressure_mode, 1, 2, ierr, herr))
    return;
  if (o.economizer_stages == 3) {
    // Three stages need two intermediate pressures, both keyed in below, so an optimised mode left
    // from an earlier pass is put back to 1.
    o.intermediate_pressure_mode = 1;
    const RealPrompt high = si ? RealPrompt{"+    Intermediate pressure for high pressure stage (kPa) [",
                                            8, 1, "].:", kPressureLow, kPressureHigh}
                               : RealPrompt{"+    Intermediate pressure for high pressure stage (psia) [",
                                            8, 1, "]:", kPressureLow, kPressureHigh};
    const RealPrompt low = si ? RealPrompt{"+    Intermediate pressure for low pressure stage (kPa) [",
                                           8, 1, "]..:", kPressureLow, kPressureHigh}
                              : RealPrompt{"+    Intermediate pressure for low pressure stage (psia) [",
                                           8, 1, "].:", kPressureLow, kPressureHigh};
    if (!ask_real(high, n.intermediate_pressure, ierr, herr) ||
        !ask_real(low, n.intermediate_pressure_low, ierr, herr))
      return;
  } else if (o.intermediate_pressure_mode == 1 && o.cycle_type != 1) {
    const RealPrompt q = si ? RealPrompt{"+    Intermediate pressure (kPa) [", 8, 1,
                                         "].........................:", kPressureLow, kPressureHigh}
                            : RealPrompt{"+    Intermediate pressure (psia) [", 8, 1,
                                         "]........................:", kPressureLow, kPressureHigh};
    if (!ask_real(q, n.intermediate_pressure, ierr, herr)) return;
  }
  // Clears a low-stage pressure left from a three-stage pass.
  if (o.economizer_stages == 2) n.intermediate_pressure_low = 0.0;

  // Step 7: the capacity.
  if (o.compressor_input == 1) {
    const RealPrompt q =
        si ? RealPrompt{"+    System cooling capacity (" + u.w + ") [", 8, 2,
                        "]........................: ", kSmall, kBig}
           : RealPrompt{"+    System cooling capacity (" + u.c + ") [", 8, 2,
                        "]......................: ", kSmall, kBig};
    if (!ask_real(q, n.cooling_capacity, ierr, herr)) return;
  }
  if (o.capacity_choice == 2) {
    // The field may hold a capacity until now; as a multiplier it starts at 1, so a blank gives 1.
    // The lower bound of 1e-8 refuses 0.
    n.cooling_capacity = 1.0;
    if (!ask_real({"+    System capacity multiplier [", 7, 2, "].......................: ", 1e-8,
                   kBig},
                  n.cooling_capacity, ierr, herr))
      return;
  }

  // Steps 8 and 9: the evaporator.
  if (!ask_digit({"+    Which evaporator input do you prefer?",
                  "        Evaporator dew point temperature [1=default]",
                  "        Evaporator average temperature   [2]"},
                 o.evaporator_input, 1, 2, ierr, herr))
    return;
  say_blank();
  // Built after the digit is read, so the wording follows the new choice. Both kinds of
  // temperature share one field and nothing is converted: a blank keeps the old number under its
  // new meaning.
  const RealPrompt te =
      o.evaporator_input == 2
          ? RealPrompt{"+    Evaporator average temperature (" + u.t + ") [", 8, 1,
                       "]..................: ", -kBig, kBig}
          : RealPrompt{"+    Evaporator dew point temperature (" + u.t + ") [", 8, 1,
                       "]................: ", -kBig, kBig};
  if (!ask_real(te, n.evaporator_temperature, ierr, herr) ||
      !ask_real({"+    Evaporator superheat (" + u.t + ") [", 8, 1,
                 "]............................: ", 0.0, 100000.0},
                n.evaporator_superheat, ierr, herr))
    return;

  // Steps 10 to 12: the condenser or gas cooler.
  std::vector<std::string> choices = {
      "+    Which condenser input do you prefer?",
      "        Condenser bubble point temperature                [1=default]",
      "        Condenser average temperature                     [2]",
      "        Condenser dew point temperature                   [3]",
      "        Transcritical gas cooling - imposed pressure      [4]",
      "        Transcritical gas cooling - optimized pressure    [5]"};
  if (o.cycle_type == 1) {
    if (!ask_digit(choices, o.condenser_input, 1, 5, ierr, herr)) return;
  } else if (o.cycle_type == 2) {
    // Keeps the heading and the first three choices and drops the two transcritical ones, in line
    // with the range 1 to 3 below. With cycle type 3 nothing is asked and condenser_input stays as
    // it is.
    choices.resize(4);
    if (!ask_digit(choices, o.condenser_input, 1, 3, ierr, herr)) return;
  }
  // Cases 1 to 4 all write condenser_temperature. Choice 5 has no prompt, as its pressure is to be
  // optimised, and leaves the field unchanged.
  switch (o.condenser_input) {
    case 1:
      if (!ask_real({"+    Condenser bubble point temperature (" + u.t + ") [", 8, 1,
                     "]..............: ", -kBig, kBig},
                    n.condenser_temperature, ierr, herr))
        return;
      break;
    case 2:
      if (!ask_real({"+    Condenser average temperature.....(" + u.t + ") [", 8, 1,
                     "]..............: ", -kBig, kBig},
                    n.condenser_temperature, ierr, herr))
        return;
      break;
    case 3:
      if (!ask_real({"+    Condenser dew point temperature....(" + u.t + ") [", 8, 1,
                     "]..............: ", -kBig, kBig},
                    n.condenser_temperature, ierr, herr))
        return;
      break;
    case 4:
      // The field may still hold a condensing temperature, so the pressure starts from 10000 kPa,
      // or nearly the same in psi. This happens on every pass: 9000 entered earlier is not offered
      // again.
      if (!ask_real({"+    Gas cooler pressure................(" + u.p + ") [", 8, 1,
                     "]............: ", kSmall, kBig},
                    n.condenser_temperature, ierr, herr, si ? 10000.0 : 1450.3262939453125))
        return;
      break;
    default: break;
  }
  // One field serves both branches. For a gas cooler it is reset on every pass to 35 C or 95 F,
  // the same temperature (35 x 1.8 + 32 = 95), so an old subcooling is not offered as an outlet
  // temperature.
  if (o.condenser_input <= 3) {
    if (!ask_real({"+    Condenser subcooling (" + u.t + ") [", 8, 1,
                   "]............................: ", 0.0, kBig},
                  n.condenser_subcooling, ierr, herr))
      return;
  } else if (!ask_real({"+    Gas cooler outlet temperature (" + u.t + ") [", 8, 1,
                        "]...................: ", -9.9e-10, kBig},
                       n.condenser_subcooling, ierr, herr, si ? 35.0 : 95.0)) {
    return;
  }

  // Steps 13 to 15: the lines and the auxiliary powers.
  if (o.cycle_type == 1 &&
      !ask_real({"+    Effectiveness of suction/discharge lines HX [", 8, 2, "].........: ",
                 kSmall, kEfficiencyHigh},
                n.line_hx_effectiveness, ierr, herr))
    return;
  // Prompts and the field pointers below are paired by index, so a change of order must be made in
  // both arrays.
  const RealPrompt rest[4] = {
      {"+    Indoor fan power (" + u.w + ") [", 8, 2, "]...............................: ",
       kSmall, kBig},
      {"+    Outdoor fan power (" + u.w + ") [", 8, 2, "]..............................: ",
       kSmall, kBig},
      {"+    Power for controls (" + u.w + ") [", 8, 2, "].............................: ",
       kSmall, kBig},
      {"+    Bubble point temperature loss in suction line (" + u.t + ") [", 4, 1,
       "].......: ", kSmall, kBig}};
  double* fields[4] = {&n.indoor_fan_power, &n.outdoor_fan_power, &n.controls_power,
                       &n.suction_line_loss};
  for (int k = 0; k < 4; ++k)
    if (!ask_real(rest[k], *fields[k], ierr, herr)) return;
  // A temperature loss up to choice 3, a pressure drop for 4 and 5, in the same field. Nothing is
  // converted when condenser_input changes, so the old number appears with the new unit.
  const RealPrompt drop =
      o.condenser_input <= 3
          ? RealPrompt{"+    Dew point temperature loss in discharge line (" + u.t + ") [", 4, 1,
                       "]......: ", kSmall, kBig}
          : RealPrompt{"+    Pressure drop in the discharge line (" + u.p + ") [", 5, 1,
                       "]..............: ", kSmall, kBig};
  ask_real(drop, n.discharge_line_loss, ierr, herr);
}

void RUN_CONSOLE_DIALOGUE(ConsoleOptions& o, ConsoleNumbers& n, int& ierr, ErrorText& herr) {
  static constexpr std::string_view kRoutine = "RUN_CONSOLE_DIALOGUE";
  ierr = 0;
  herr.blank();
  // A blank keeps the option, so it must be 1 beforehand to match the default named in the prompt;
  // the caller's value is dropped.
  o.cycle_type = 1;
  if (!ask_digit({" Choose which type of cycle you wish to simulate [default = 1]:",
                  "   1 = Cycle without economizer, including subcritical and transcritical cycles",
                  "   2 = Cycle with economizer", "   3 = Two-stage compression with intercooling"},
                 o.cycle_type, 1, 3, ierr, herr))
    return;
  if (o.cycle_type == 2 && !ask_stages(o, ierr, herr)) return;

  bool yes = false;
  if (!console_io::ask_yes_no(
          " Do you want to continue with the default input data set? (Y/N) [Y]..: ", true,
          kRoutine, yes, ierr, herr))
    return;
  if (yes) {
    SET_CONSOLE_DEFAULTS(o, n);
    // Must follow SET_CONSOLE_DEFAULTS, which sets this field as well; with two stages there is no
    // low-stage pressure to show or save.
    if (o.economizer_stages == 2) n.intermediate_pressure_low = 0.0;
  } else {
    LOAD_CONSOLE_INPUT_SET(o, n, ierr, herr);
    // Without a loaded set there is nothing to review; the loader's error reaches the caller as it
    // is.
    if (ierr != 0) return;
    if (o.compressor_choice == 2) {
      n.isentropic_efficiency = 1.0;
      n.volumetric_efficiency = 1.0;
      n.motor_efficiency = 1.0;
    }
  }
  const auto blanks = [](int k) {
    for (int j = 0; j < k; ++j) say_blank();
  };
  LIST_CONSOLE_INPUTS(o, n);
  blanks(5);
  for (;;) {
    // A blank means yes, so pressing Enter starts another pass. The loop ends on a no, or with
    // ierr set when the input ends.
    if (!console_io::ask_yes_no(" Do you want to modify any of the data? (Y/N) [Y]....:", true,
                                kRoutine, yes, ierr, herr))
      return;
    if (!yes) break;
    ENTER_CONSOLE_INPUTS(o, n, ierr, herr);
    // Leaves before the save question, so a set cut off midway is not written to a file.
    if (ierr != 0) return;
    blanks(4);
    LIST_CONSOLE_INPUTS(o, n);
    blanks(5);
  }
  if (!console_io::ask_yes_no(" Do you want to store the data to a file? (Y/N) [Y].....:", true,
                              kRoutine, yes, ierr, herr))
    return;
  // A failed save is reported through ierr; after a no, ierr is still 0.
  if (yes) SAVE_CONSOLE_INPUT_SET(o, n, ierr, herr);
}

}  // namespace vapron
