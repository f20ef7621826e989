// Command line, text buffers, printed tables and exit rule of vapron-run.
#include "host/run_output.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <system_error>

#include "platform/fortran_format.h"

namespace vapron::host {

namespace {

using fortran::format_g;

// The timer adds the wait to its clock's present time in whole ticks; the messages name 1e9.
static_assert(kMaxStopAfter == 1e9);
// With a clock that counts 64-bit nanoseconds the largest duration is about 9.2e9 s, so a quarter
// of it is about 2.3e9 s and 1e9 passes. The margin keeps the sum of present time and wait from
// overflowing. Raising the limit means checking this bound as well as the messages.
static_assert(std::chrono::duration<double>(kMaxStopAfter) <
              std::chrono::duration<double>(std::chrono::steady_clock::duration::max()) / 4);

// The whole text must be one number: from_chars takes neither a leading blank nor a "+", and ptr
// == end refuses a tail, so "2.5" and "1e3" pass while "5s" does not. "inf" parses but fails the
// upper bound. A number out of range has already been stored in seconds when false comes back, so
// the caller must not use it then.
bool read_seconds(std::string_view text, double& seconds) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
  // A NaN fails every comparison, so it never passes the range test.
  return ec == std::errc{} && ptr == end && seconds >= 0.0 && seconds <= kMaxStopAfter;
}

// Builds a fixed-length Fortran-style text: blanks behind the characters and no terminating zero.
// A text longer than N is cut to its first N characters without a report, so a text that must not
// be cut needs its length checked beforehand.
template <std::size_t N>
void put_text(std::string_view text, std::array<char, N>& buffer) {
  // The fill comes first so that a shorter text leaves no tail of what the buffer held before.
  buffer.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), buffer.begin());
}

// A used length the request leaves at 0 is that of its text.
std::int32_t used_length(std::int32_t given, std::string_view text) {
  // A nonzero length wins even where it differs from the text's size, so a request can have a text
  // used with its trailing blanks or in part.
  return given != 0 ? given : static_cast<std::int32_t>(text.size());
}

// A text already as wide as the column comes back whole, not cut; its row then shifts to the
// right.
std::string pad_right(std::string_view text, std::size_t width) {
  std::string s(text);
  // The test also guards the subtraction, which is unsigned and would wrap to a huge count for a
  // longer text.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The field is 14 wide, the width of the number columns in the heading of state_table_text;
// changing one means changing the other.
std::string number(double v) { return format_g(v, 14, 6); }

// The label is a view and owns nothing. The rows built here point to string literals, which
// outlive them.
struct Labelled {
  std::string_view label;
  double value;
};

// The figures the program shows of a run, in their order.
std::vector<Labelled> performance_figures(const CycleArguments& args) {
  // Both performance_text and unsound_figure go through this list, so a figure added here is
  // printed and also tested for being finite. The order decides which of several bad figures the
  // verdict names.
  const auto& t = args.performance_table;
  return {{"evaporator mass flow, kg/s", t[0]},
          {"volume flow at compressor inlet, L/s", t[1]},
          {"compressor power, kW", t[2]},
          {"total power, kW", t[3]},
          {"total evaporator load, kW", t[4]},
          {"net cooling capacity, kW", t[5]},
          {"system COP", t[6]},
          {"condenser heat, kW", t[7]},
          {"total condenser load, kW", t[8]},
          {"heating COP", t[9]},
          {"cycle COP", args.performance_objective},
          {"refrigerant mass flow, kg/s", args.refrigerant_mass_flow}};
}

// A first pass finds the widest label and a second pads the others to it, so the numbers line up
// whatever labels are passed. No rows give an empty text.
std::string labelled_lines(const std::vector<Labelled>& rows) {
  std::size_t width = 0;
  for (const Labelled& r : rows) width = std::max(width, r.label.size());
  std::string out;
  for (const Labelled& r : rows) out += "  " + pad_right(r.label, width) + number(r.value) + "\n";
  return out;
}

// The index is the result slot, 0 to 10, while the printed point number is one higher: slot 4 is
// point 5, the condenser dew point. Reordering the labels would misname states in both the table
// and the verdict.
constexpr std::array<std::string_view, 11> kPointLabels = {
    "compressor suction",   "compressor inlet",   "compressor discharge",
    "condenser inlet",      "condenser dew point", "condenser bubble point",
    "condenser outlet",     "expansion inlet",     "evaporator inlet",
    "evaporator dew point", "evaporator outlet"};

// The label column of 26 matches the "point" heading; the longest label in use, "6 condenser
// bubble point", takes 24. The slot is not checked here, so callers must keep it inside the result
// arrays.
std::string state_row(std::string_view label, const RunResults& r, std::size_t slot) {
  return "  " + pad_right(label, 26) + number(r.temperature[slot]) + number(r.pressure[slot]) +
         number(r.enthalpy[slot]) + number(r.entropy[slot]) + number(r.specific_volume[slot]) +
         "\n";
}

}  // namespace

// Goes through the arguments once and stops at the first fault, with the reason in error; the
// other fields then hold what came before it. An option given twice keeps its last value. Rules
// that join several options wait until after the loop, because the options may come in any order.
CommandLine parse_command_line(const std::vector<std::string_view>& args) {
  CommandLine c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // Returning at once skips the closing checks, so "--help" alone is not refused for lacking a
    // request file. A fault in an earlier argument is still reported first.
    if (a == "--help" || a == "-h") {
      c.help = true;
      return c;
    }
    if (a == "--no-wait") {
      c.no_wait = true;
      continue;
    }
    if (a == "--console") {
      c.console = true;
      continue;
    }
    if (a == "--base" || a == "--stop-after" || a == "--save-request") {
      // The value is the next argument whatever it looks like: "--base --no-wait" names a folder
      // "--no-wait". The increment below steps over it so that the loop does not read it again.
      if (i + 1 >= args.size()) {
        c.error = "option " + std::string(a) + " needs a value";
        return c;
      }
      const std::string_view value = args[++i];
      if (a == "--base") {
        // An empty folder is refused because choose_base reads an empty base as "not given" and
        // would quietly go on to the request's folder.
        if (value.empty()) {
          c.error = "option --base needs a folder";
          return c;
        }
        c.base = std::string(value);
      } else if (a == "--save-request") {
        // An empty name stands for "not given" in the closing checks, so accepting one would drop
        // the option without a word.
        if (value.empty()) {
          c.error = "option --save-request needs a file";
          return c;
        }
        c.save_request = std::string(value);
      } else if (!read_seconds(value, c.stop_after)) {
        c.error = "option --stop-after needs a number of seconds from 0 to 1e9, not \"" +
                  std::string(value) + "\"";
        return c;
      } else {
        // The flag tells "--stop-after 0", a valid wait of zero seconds, from an option that was
        // not given.
        c.stop_after_given = true;
      }
      continue;
    }
    // A lone "-" is not an option by this test and goes on to be taken as the request file's name.
    // An empty argument also passes, and by itself ends as "no request file given".
    if (a.size() > 1 && a.front() == '-') {
      c.error = "unknown option \"" + std::string(a) + "\"";
      return c;
    }
    if (!c.request.empty()) {
      c.error = "more than one request file: \"" + c.request + "\" and \"" + std::string(a) + "\"";
      return c;
    }
    c.request = std::string(a);
  }
  // The order picks the most useful message: "--save-request out.txt" alone lacks both the console
  // and a request file, and is told that it needs --console.
  if (c.console && !c.request.empty()) {
    c.error = "--console builds its request: no request file \"" + c.request + "\" with it";
  } else if (!c.console && !c.save_request.empty()) {
    c.error = "option --save-request needs --console";
  } else if (!c.console && c.request.empty()) {
    c.error = "no request file given";
  }
  return c;
}

// The help text names the stopped status.
static_assert(kCycleStatusStopped == -1);

// Limits, status numbers, exit statuses and the log's name are written out here as plain text. The
// asserts tie 1e9 and -1 to their constants; the other numbers must be changed together with
// judge_run and status_text, which act on them.
std::string usage_text() {
  return "usage: vapron-run [--base FOLDER] [--stop-after SECONDS] [--no-wait] REQUEST\n"
         "       vapron-run --console [--save-request FILE] [--base FOLDER] [--stop-after\n"
         "                  SECONDS] [--no-wait]\n"
         "\n"
         "Runs one cycle simulation described by the request file REQUEST (lines\n"
         "\"name = value\"; '#' starts a comment line) and prints its verdict, the status,\n"
         "the state points, the performance figures, the exchanger summary, the run's\n"
         "log and the files the run wrote.\n"
         "\n"
         "  --base FOLDER        folder of the run: its fluids/ holds the fluid files and\n"
         "                       the run writes its log and reports there (default: the\n"
         "                       request's base_directory, else the project folder, or\n"
         "                       for an installed program share/vapron of its prefix)\n"
         "  --stop-after SECONDS asks the running simulation to stop after that time\n"
         "                       (0 to 1e9 seconds)\n"
         "  --no-wait            refuse to run while another run holds the base folder,\n"
         "                       rather than wait for it\n"
         "  --console            asks for the request on the terminal with the console\n"
         "                       dialogue (refrigerant, cycle, inputs; its input sets are\n"
         "                       saved in and loaded from the working folder), prints the\n"
         "                       defaults it takes for the fields the dialogue does not\n"
         "                       ask (exchanger targets, run mode, texts), then runs it\n"
         "  --save-request FILE  with --console: also writes the request it built as a\n"
         "                       request file, so that the run can be repeated\n"
         "  --help               this text\n"
         "\n"
         "A run holds the lock file \"vapron-run.lock\" of its base folder, so that runs\n"
         "in one folder never read each other's log and reports; a second run waits.\n"
         "\n"
         "The first line is the verdict: \"run completed\", \"run failed: <reason>\" (the\n"
         "first error of the log, a state point that is not physical, ...) or \"run\n"
         "stopped before its final pass\". The status word follows; the near-critical\n"
         "check is asked for (status 1 passed in):\n"
         "  0   checked: clear of the critical region (or failed set-up or input)\n"
         "  1   checked: condensing temperature near the critical region, run ended;\n"
         "      with a gas cooler (condenser basis 4, 5) no check: the value passed in\n"
         "  2   checked: condensing temperature above the critical region, run ended\n"
         "  -1  stopped before the final pass\n"
         "\n"
         "Exit status: 0 when the run finished its final pass with every state point\n"
         "physical (T, p, v above 0, h and s finite), finite performance figures, no\n"
         "error in its log \"KVLOG.TXT\" (advisories, such as a correlation used beyond\n"
         "its range, allowed) and no near-critical finding; 1 when the run failed;\n"
         "2 when the command line, the request or the base folder is refused, or the\n"
         "console dialogue ends without a request (no run);\n"
         "3 when the run was stopped before its final pass; 4 when --no-wait finds the\n"
         "base folder in use.\n";
}

// The command line goes before the request, and the request before the fallback. The result has
// not been checked for length or existence; fill_host_texts tests the length.
std::string choose_base(const CommandLine& command, const Request& request,
                        std::string_view fallback) {
  if (!command.base.empty()) return command.base;
  if (!request.texts.base_directory.empty()) return request.texts.base_directory;
  return std::string(fallback);
}

// Takes the installed folder only if it has a "fluids" folder, else the project folder. For a
// program /usr/local/bin/vapron-run and the relative path ../share/vapron the candidate is
// /usr/local/share/vapron.
std::string default_base(const std::filesystem::path& program, std::string_view installed_relative,
                         std::string_view project) {
  // Without this test an empty program path would leave a relative candidate, looked up from
  // whatever folder the program was started in.
  if (!program.empty()) {
    const std::filesystem::path installed =
        (program.parent_path() / installed_relative).lexically_normal();
    std::error_code ec;
    // The form with an error code returns false on a failed lookup instead of throwing, so an
    // unreadable folder leads to the project folder.
    if (std::filesystem::is_directory(installed / "fluids", ec)) return installed.string();
  }
  return std::string(project);
}

// Copies the texts into blank-padded buffers and puts their used lengths into buffers and options.
// The base comes in as its own argument, since the command line may have replaced the one in
// texts. On false neither buffers nor options have been touched.
bool fill_host_texts(const RequestTexts& texts, std::string_view base, HostTextBuffers& buffers,
                     CycleOptions& options, std::string& error) {
  // The base is tested before the first write, and refused rather than cut, because a shortened
  // path would name a different folder.
  if (base.size() > buffers.base_directory.size()) {
    error = "base folder longer than " + std::to_string(buffers.base_directory.size()) +
            " characters: \"" + std::string(base) + "\"";
    return false;
  }
  for (std::size_t k = 0; k < texts.fluid_files.size(); ++k) {
    put_text(texts.fluid_files[k], buffers.component_file_names[k]);
    buffers.name_lengths[k] = used_length(texts.name_lengths[k], texts.fluid_files[k]);
  }
  put_text(texts.reference_state, buffers.reference_state_text);
  put_text(texts.compressor_description, buffers.compressor_description);
  put_text(texts.refrigerant_label, buffers.refrigerant_label);
  put_text(texts.note_text, buffers.note_text);
  put_text(base, buffers.base_directory);
  put_text(texts.report_title, buffers.report_title);
  // This length is overwritten whatever the request gave, because a length meant for the request's
  // folder would not fit a base from elsewhere.
  options.base_directory_length = static_cast<std::int32_t>(base.size());
  // The lengths are read and written in place, so options should come fresh from the request.
  // After a first call they are nonzero for nonempty texts, and a second call with other texts
  // would keep the old lengths.
  options.compressor_description_length =
      used_length(options.compressor_description_length, texts.compressor_description);
  options.refrigerant_label_length =
      used_length(options.refrigerant_label_length, texts.refrigerant_label);
  options.note_text_length = used_length(options.note_text_length, texts.note_text);
  options.report_title_length = used_length(options.report_title_length, texts.report_title);
  return true;
}

// Lends the buffers to the cycle at full size, padding included; the used lengths travel beside
// them. The buffers must outlive the returned texts and stay in place, as the views point into
// them.
CycleHostTexts host_text_views(const HostTextBuffers& buffers) {
  // The parameter must be a reference: taken by value, the view would point into a copy that is
  // gone when the lambda returns.
  const auto view = [](const auto& b) { return std::string_view(b.data(), b.size()); };
  CycleHostTexts texts;
  for (std::size_t k = 0; k < texts.component_file_names.size(); ++k)
    texts.component_file_names[k] = view(buffers.component_file_names[k]);
  texts.name_lengths = buffers.name_lengths;
  texts.reference_state_text = view(buffers.reference_state_text);
  texts.compressor_description = view(buffers.compressor_description);
  texts.refrigerant_label = view(buffers.refrigerant_label);
  texts.note_text = view(buffers.note_text);
  texts.base_directory = view(buffers.base_directory);
  texts.report_title = view(buffers.report_title);
  return texts;
}

// Bases above 3 are gas coolers, which have no condensing temperature to check. judge_run and
// status_text both ask here, so the verdict and the status line cannot disagree on whether a
// returned 1 is a finding or just the value passed in.
bool critical_check_asked(std::int32_t status_in, std::int32_t basis) {
  return status_in == 1 && basis <= 3;
}

// Lists the 0-based slots that unsound_figure must test for this cycle layout. A slot left out
// goes untested; a slot listed although the run leaves it at zero makes a good run fail, since T,
// p and v must be above 0. The stage count is tested before the condenser basis, so the basis
// matters only for stage counts other than 2 and 3.
std::vector<std::size_t> used_result_slots(const CycleOptions& options,
                                           const CycleInputs& inputs) {
  // Further state Ek at slot 10 + k.
  auto with_further = [](std::initializer_list<std::size_t> further) {
    std::vector<std::size_t> slots;
    // The eleven main points come first, so a fault in one of them is reported before one in a
    // further state.
    for (std::size_t k = 0; k < 11; ++k) slots.push_back(k);
    // Further state 7 goes to slot 17, which the state table prints as "extra 7".
    for (std::size_t k : further) slots.push_back(10 + k);
    return slots;
  };
  if (options.economizer_stages == 2) {
    // A second flash tank from 1 kPa on, as the cycle and its report tell them apart.
    if (inputs.intermediate_pressure_2 >= 1.0) {
      return with_further({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    }
    return with_further({1, 2, 7, 8});
  }
  if (options.economizer_stages == 3) return with_further({1, 2, 3, 7});
  // Slots 4 and 5, the condenser's dew and bubble points, are left out: a gas cooler does not
  // condense.
  if (options.condenser_temperature_basis > 3) return {0, 1, 2, 3, 6, 7, 8, 9, 10};
  return with_further({});
}

// Returns the first bad value as a phrase that judge_run sets behind "run failed: ", or nothing if
// all pass. States are tested in the order of used_slots, by T, p, h, s, v within a state, and the
// performance figures last.
std::optional<std::string> unsound_figure(const RunResults& r,
                                          const std::vector<std::size_t>& used_slots,
                                          const CycleArguments& args) {
  for (std::size_t slot : used_slots) {
    // A slot number beyond the result arrays is passed over rather than read out of bounds.
    if (slot >= kCycleResultSlots) continue;
    struct Quantity {
      std::string_view name;
      double value;
      bool positive;  // else finite is enough
    };
    // Enthalpy and entropy count from a reference state, so zero and negative values are sound for
    // them; temperature, pressure and volume must be above zero.
    const Quantity q[] = {{"T", r.temperature[slot], true},   {"p", r.pressure[slot], true},
                          {"h", r.enthalpy[slot], false},     {"s", r.entropy[slot], false},
                          {"v", r.specific_volume[slot], true}};
    for (const Quantity& x : q) {
      if (std::isfinite(x.value) && (!x.positive || x.value > 0.0)) continue;
      // Slot 4 gives "state point 5 (condenser dew point)" and slot 17 gives "extra state 7", the
      // numbers used in the printed tables.
      const std::string point =
          slot < 11 ? "state point " + std::to_string(slot + 1) + " (" +
                          std::string(kPointLabels[slot]) + ")"
                    : "extra state " + std::to_string(slot - 10);
      return point + " is not physical: " + std::string(x.name) + " = " +
             fortran::g14_7(x.value);
    }
  }
  // Zero and negative figures pass; infinity and NaN do not.
  for (const Labelled& figure : performance_figures(args)) {
    if (!std::isfinite(figure.value)) {
      return "the " + std::string(figure.label) + " is not finite: " + fortran::g14_7(figure.value);
    }
  }
  return std::nullopt;
}

namespace {

// Every text group the solution pass writes to the log, by the start of its first line.
struct LogHeading {
  // Compared with the line after log_body has trimmed it, so it must not begin with a blank. Case
  // counts.
  std::string_view start;
  LogKind kind;
  bool takes_error_line;  // its " ierr = " line follows it
};
// Searched from the top, and the first match wins, so a longer start must stand before a shorter
// one that it begins with. A text missing from this table counts as an error in log_entries, so a
// new harmless message has to be added here before runs that write it can pass.
constexpr LogHeading kLogHeadings[] = {
    // The exchangers could not be matched to their UA or LMTD: the cycle is not the one asked.
    {"The program encountered an error", LogKind::error, false},
    // The solver aborted on a flash-tank pressure outside its bounds: no final pass.
    {"The assigned intermediate pressure is too", LogKind::error, false},
    // The intercooler's pressure does not lie between the two stages' pressures.
    {"The intercooling intermediate pressure is too", LogKind::error, false},
    // A discharge state outside the equation of state's range.
    {"State 3", LogKind::error, true},
    // A heat-transfer correlation used beyond its range ("Warning!" and "Warning").
    {"Warning", LogKind::advisory, false},
    // The circuit count against the correlations' mass-flux range.
    {"The number of circuits appears to be", LogKind::advisory, false},
};

// Has no leading blank, unlike the line in the log, because log_body has removed it by the time of
// the comparison.
constexpr std::string_view kErrorLineStart = "ierr = ";

// Trims blanks at both ends, tabs not included, and gives an empty view for a blank line. The
// result points into line and is good only while that string lives unchanged.
std::string_view log_body(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The pointer leads into the constant table, so it may be kept across lines, as log_entries does
// with open.
const LogHeading* heading_of(std::string_view body) {
  for (const LogHeading& h : kLogHeadings) {
    if (body.starts_with(h.start)) return &h;
  }
  return nullptr;
}

// The number of an error line; 0 when it cannot be read.
long error_number(std::string_view body) {
  // The caller must have matched the start already; this removes its length without looking.
  body.remove_prefix(kErrorLineStart.size());
  // Stays 0 if no number can be read, and since 0 is not negative the line then counts as an error
  // rather than an advisory.
  long n = 0;
  std::from_chars(body.data(), body.data() + body.size(), n);
  return n;
}

}  // namespace

// Joins log lines into entries. A heading opens a group, later lines are added to it, and a blank
// line, an error line or another heading ends it. "State 3 ..." followed by " ierr = 12" becomes
// one error, "State 3 ...: ierr = 12". A line outside a group that no heading matches becomes an
// error by itself and opens no group, so the next such line is an entry of its own.
std::vector<LogEntry> log_entries(const std::vector<std::string>& log_lines) {
  std::vector<LogEntry> entries;
  const LogHeading* open = nullptr;  // the text group the next lines may continue
  bool error_line_wanted = false;
  for (const std::string& line : log_lines) {
    const std::string_view body = log_body(line);
    if (body.empty()) {
      // Ends the group but leaves error_line_wanted as it is, so an error line still joins its
      // heading across blank lines.
      open = nullptr;
      continue;
    }
    if (body.starts_with(kErrorLineStart)) {
      // The flag is set only just after an entry was added, and other text clears it, so back() is
      // the heading's own entry. Only text is added: the entry keeps the heading's kind even when
      // the number is negative.
      if (error_line_wanted) {
        entries.back().text += ": " + std::string(body);
      } else {
        // The engine's warnings carry negative numbers: their result was computed.
        entries.push_back({error_number(body) < 0 ? LogKind::advisory : LogKind::error,
                           std::string(body)});
      }
      // Text after an error line does not continue it; it must match a heading or count as an
      // error itself.
      open = nullptr;
      error_line_wanted = false;
      continue;
    }
    // Text between a heading and an error line breaks their tie, and the error line then becomes
    // an entry judged by its own sign. A heading that takes one sets the flag again below.
    error_line_wanted = false;
    if (const LogHeading* h = heading_of(body)) {
      entries.push_back({h->kind, std::string(body)});
      open = h;
      error_line_wanted = h->takes_error_line;
    } else if (open != nullptr) {
      entries.back().text += " " + std::string(body);
    } else {
      // A text no group starts with: nothing says the run's figures stand.
      entries.push_back({LogKind::error, std::string(body)});
    }
  }
  return entries;
}

// Builds the full list before searching, because an entry's text may be completed by later lines.
// Advisories are passed over.
std::optional<std::string> first_log_error(const std::vector<std::string>& log_lines) {
  for (const LogEntry& e : log_entries(log_lines)) {
    if (e.kind == LogKind::error) return e.text;
  }
  return std::nullopt;
}

// Turns the facts of a run into one verdict and exit status. The first test that applies decides,
// so the order ranks the reasons: a stop, then a missing log, the critical check, a logged error,
// a missing final pass and last an unsound value.
Verdict judge_run(const RunFacts& f) {
  const auto failed = [](std::string why) {
    return Verdict{Outcome::failed, "run failed: " + why, kExitRunFailed};
  };
  // Must come first: a stopped run has no final pass and would otherwise be called failed.
  if (f.status_out == kCycleStatusStopped) {
    return {Outcome::stopped, "run stopped before its final pass", kExitStopped};
  }
  // Without its log a run has no lines to search, which would look the same as a log without
  // errors.
  if (!f.log_created) return failed("its log \"KVLOG.TXT\" could not be created");
  // The status counts as a finding only if the check was asked for. With 1 passed in and basis 4,
  // a returned 1 is the input unchanged and the run may still complete.
  if (critical_check_asked(f.status_in, f.basis) && (f.status_out == 1 || f.status_out == 2)) {
    return failed(std::string("the condensing temperature is ") +
                  (f.status_out == 1 ? "near" : "above") + " the critical region");
  }
  // Comes before the test for results, so that a run which broke off is reported with the logged
  // cause rather than just as ended early.
  if (const auto error = first_log_error(f.log)) return failed(*error);
  if (!f.results) return failed("it ended before its final pass");
  if (f.unsound) return failed(*f.unsound);
  return {Outcome::completed, "run completed", kExitResults};
}

// Words the returned status by what was passed in, since the same number can mean a finding or an
// untouched input. With 1 in, basis 2 and 1 out it is "near the critical region"; with basis 4 it
// is "not checked: a gas cooler". The text ends its own line, unlike the verdict's.
std::string status_text(const RunFacts& f) {
  std::string meaning;
  const bool asked = critical_check_asked(f.status_in, f.basis);
  if (f.status_out == kCycleStatusStopped) {
    meaning = "stopped before the final pass";
  } else if (asked && f.status_out == 0) {
    // A run that reached its final pass passed the check; one that did not may have failed
    // before it.
    meaning = f.results ? "checked: clear of the critical region"
                        : "failed set-up or input, or clear of the critical region before a "
                          "later failure";
  } else if (asked && (f.status_out == 1 || f.status_out == 2)) {
    meaning = std::string("checked: condensing temperature ") +
              (f.status_out == 1 ? "near" : "above") + " the critical region: run ended";
  } else if (f.status_out == 0 && f.status_in != 0) {
    // Reached when no check was asked for and a nonzero input came back as 0, so the run itself
    // changed it.
    meaning = "not checked: failed set-up or input";
  } else if (f.status_in == 1 && f.basis > 3) {
    meaning = "not checked: a gas cooler (condenser basis " + std::to_string(f.basis) +
              ") has no condensing temperature; the value passed in";
  } else {
    // What remains is a status returned without a check, such as 0 passed in and 0 returned.
    meaning = "not checked: the value passed in";
  }
  return "status " + std::to_string(f.status_out) + ": " + meaning + "\n";
}

// The unit headings are right-aligned in fields of 14 to sit above the numbers of state_row. The
// eleven main points are printed whether or not the run filled them, so a gas cooler's table still
// has rows for dew and bubble point.
std::string state_table_text(const RunResults& results, bool multi_stage) {
  std::string out = "state points (SI):\n  " + pad_right("point", 26) +
                    "           T K         p kPa       h kJ/kg   s kJ/(kg K)       v m3/kg\n";
  for (std::size_t k = 0; k < kPointLabels.size(); ++k)
    out += state_row(std::to_string(k + 1) + " " + std::string(kPointLabels[k]), results, k);
  if (!multi_stage) return out;
  std::string extra;
  for (std::size_t slot = 11; slot < kCycleResultSlots; ++slot) {
    // A slot counts as used if one of its five values is not zero. NaN differs from zero, so a
    // broken state is shown, not hidden. This goes by the values, while used_result_slots goes by
    // the cycle's layout.
    const bool used = results.temperature[slot] != 0.0 || results.pressure[slot] != 0.0 ||
                      results.enthalpy[slot] != 0.0 || results.entropy[slot] != 0.0 ||
                      results.specific_volume[slot] != 0.0;
    if (used) extra += state_row("extra " + std::to_string(slot - 10), results, slot);
  }
  // The heading is added only when there are rows to go under it.
  if (!extra.empty()) out += "extra states (SI):\n" + extra;
  return out;
}

std::string performance_text(const CycleArguments& args) {
  return "performance:\n" + labelled_lines(performance_figures(args));
}

// The labels are tied to positions: 0 to 3 condenser, 4 to 7 evaporator, 8 and 9 the glides. These
// values are printed as they come; unsound_figure does not test them.
std::string hx_summary_text(const std::array<double, 10>& s) {
  return "exchanger summary:\n" +
         labelled_lines({{"condenser mass flux, kg/(m2 s)", s[0]},
                         {"condenser thermal resistance, K/kW", s[1]},
                         {"condenser UA reference, K/kW", s[2]},
                         {"condenser dp reference", s[3]},
                         {"evaporator mass flux, kg/(m2 s)", s[4]},
                         {"evaporator thermal resistance, K/kW", s[5]},
                         {"evaporator UA reference, K/kW", s[6]},
                         {"evaporator dp reference", s[7]},
                         {"condenser glide, K", s[8]},
                         {"evaporator glide, K", s[9]}});
}

// An empty log gives no text at all, not even the heading.
std::string log_text(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  std::string out = "log:\n";
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// A file that cannot be opened gives no lines, just like an empty one, so a caller who needs the
// difference must find it out separately, as judge_run does through log_created. A last line
// without a line end is kept.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // Binary mode leaves "\r" in place on all platforms, so it is dropped here; otherwise it would
    // stay at the end of log texts, as log_body trims only blanks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// Takes the state of the run's files for files_written_since, so it must be called before the run
// starts and on the same folder. A file whose time cannot be read, usually because it does not
// exist yet, stays without one.
RunFileTimes run_file_times(const std::filesystem::path& folder) {
  RunFileTimes times;
  // Uses the file system's own clock, so that the moment can be compared with file times.
  times.taken = std::filesystem::file_time_type::clock::now();
  for (std::size_t k = 0; k < kRunFiles.size(); ++k) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(folder / kRunFiles[k], ec);
    if (!ec) times.written[k] = written;
  }
  return times;
}

// To be called after the run. Lists names in the order of kRunFiles; a file that is gone or
// unreadable by now is left out, even if it was there before.
std::vector<std::string> files_written_since(const std::filesystem::path& folder,
                                             const RunFileTimes& before) {
  std::vector<std::string> found;
  for (std::size_t k = 0; k < kRunFiles.size(); ++k) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(folder / kRunFiles[k], ec);
    if (ec) continue;
    // A file counts as written if it had no time before, if its time changed, or if its time is
    // not earlier than the snapshot. The last test covers a file rewritten within one step of the
    // file clock: its time stays equal, and equality shows an untouched file only when that time
    // lies before the snapshot.
    if (!before.written[k] || *before.written[k] != written || written >= before.taken)
      found.emplace_back(kRunFiles[k]);
  }
  return found;
}

}  // namespace vapron::host
