// Fuzz target: the console mode's answers and saved input sets. The input is a saved set, the
// line "----", then the answer lines. The set is loaded directly, then the refrigerant
// selection and the input dialogue run on the answers (a load of "set" reads the same file),
// and vapron-run's request is built from their result. Every call must end: with an error
// and its message, or with a selection and an input set that are sound (counts in range,
// fractions that add up to 1, finite numbers), and no routine may read on after the input
// has ended. A built request must be written as a request file that reads back the same.
// The target works in its scratch folder, the working folder of the saved sets: give the
// fuzzer its corpus by an absolute path and an -artifact_prefix.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/api.h"
#include "host/console_request.h"
#include "host/request_file.h"
#include "platform/console.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace vapron;
using namespace vapron::fuzz;

struct Script {
  std::vector<std::string> lines;
  std::size_t next = 0;
  int reads_after_end = 0;
};

void check_error(std::string_view routine, int ierr, const ErrorText& herr) {
  if (ierr < 0 || ierr > kConsoleFileFailed)
    violation(std::string(routine) + ": an error number outside the console's",
              std::to_string(ierr));
  if (ierr != 0 && herr.is_blank()) violation(std::string(routine) + ": an error without a message");
}

void check_numbers(std::string_view routine, const ConsoleNumbers& n) {
  for (int k = 0; k < 24; ++k)
    if (!std::isfinite(console_number(n, k)))
      violation(std::string(routine) + ": a number of the set that is not finite",
                "field " + std::to_string(k));
}

int run_input(const std::uint8_t* data, std::size_t size) {
  static ScratchFolder scratch;
  static const bool moved = [] {
    std::filesystem::current_path(scratch.path());
    return true;
  }();
  (void)moved;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scratch.path(), ec))
    std::filesystem::remove_all(e.path(), ec);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find("\n----\n");
  const std::string_view set = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? text : text.substr(cut + 6);
  std::ofstream("set", std::ios::binary).write(set.data(), static_cast<std::streamsize>(set.size()));

  Script script;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    script.lines.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  platform::ConsoleSource previous = platform::set_console_source([&script](std::string& line) {
    if (script.next >= script.lines.size()) {
      ++script.reads_after_end;
      return false;
    }
    line = script.lines[script.next++];
    return true;
  });
  platform::ConsoleSink sink = platform::set_console_sink([](std::string_view) {});

  // The saved set alone: a failure leaves the record as it was.
  {
    Script load;
    load.lines = {"set"};
    platform::ConsoleSource mine = platform::set_console_source([&load](std::string& line) {
      if (load.next >= load.lines.size()) return false;
      line = load.lines[load.next++];
      return true;
    });
    ConsoleOptions o;
    ConsoleNumbers n;
    const ConsoleOptions o0 = o;
    int ierr = 0;
    ErrorText herr;
    LOAD_CONSOLE_INPUT_SET(o, n, ierr, herr);
    check_error("LOAD_CONSOLE_INPUT_SET", ierr, herr);
    if (ierr != 0 && ierr != kConsoleBadSavedSet && ierr != kConsoleLoadFailed)
      violation("LOAD_CONSOLE_INPUT_SET: an unexpected error", std::string(herr.view()));
    if (ierr != 0 && std::memcmp(&o, &o0, sizeof o) != 0)
      violation("LOAD_CONSOLE_INPUT_SET: a failed load changed the options");
    if (ierr == 0) check_numbers("LOAD_CONSOLE_INPUT_SET", n);
    platform::set_console_source(std::move(mine));
  }

  host::ConsoleAnswers a;
  std::array<std::int32_t, 5> entries{};
  std::array<double, 5> entered{};
  int ierr = 0;
  ErrorText herr;
  SELECT_CONSOLE_REFRIGERANT(a.options, a.fractions, a.fluid_files, entries, entered, ierr, herr);
  check_error("SELECT_CONSOLE_REFRIGERANT", ierr, herr);
  if (ierr == 0) {
    const int nc = a.options.component_count;
    if (nc < 1 || nc > 5) violation("SELECT_CONSOLE_REFRIGERANT: a count outside 1 to 5");
    double sum = 0.0;
    for (int k = 0; k < 6; ++k) {
      const double x = a.fractions[static_cast<std::size_t>(k)];
      if (!(x >= 0.0 && x <= 1.0)) violation("SELECT_CONSOLE_REFRIGERANT: a fraction outside 0 to 1");
      if ((k < nc) == a.fluid_files[static_cast<std::size_t>(k)].is_blank())
        violation("SELECT_CONSOLE_REFRIGERANT: fluid files that do not match the count");
      sum += x;
    }
    if (std::abs(sum - 1.0) > 1e-12)
      violation("SELECT_CONSOLE_REFRIGERANT: fractions that do not add up to 1", number(sum));
    RUN_CONSOLE_DIALOGUE(a.options, a.numbers, ierr, herr);
    check_error("RUN_CONSOLE_DIALOGUE", ierr, herr);
    if (a.options.component_count != nc) violation("RUN_CONSOLE_DIALOGUE: the count changed");
  }
  if (script.reads_after_end > 1) violation("console: read on after the end of the input");
  if (ierr == kConsoleEndOfInput && script.reads_after_end != 1)
    violation("console: an end of input reported before the input ended");

  if (ierr == 0) {
    check_numbers("RUN_CONSOLE_DIALOGUE", a.numbers);
    Request r;
    std::vector<std::string> defaults;
    std::string error;
    if (host::console_request(a, r, defaults, error)) {
      std::string request;
      if (!request_text(r, request, error)) violation("request_text: refused a built request", error);
      const Request back = read_request_text(request);
      if (back.ierr != 0) violation("request_text: a text the reader refuses", std::string(back.herr.view()));
      if (std::memcmp(&back.options, &r.options, sizeof r.options) != 0 ||
          std::memcmp(&back.inputs, &r.inputs, sizeof r.inputs) != 0)
        violation("request_text: a request that does not read back the same");
    } else if (error.empty()) {
      violation("console_request: a refusal without a reason");
    }
  }
  platform::set_console_sink(std::move(sink));
  platform::set_console_source(std::move(previous));
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_entry(run_input, data, size);
}
