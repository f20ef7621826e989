// The cycle's exported entry points: the host's pointers become the cycle's records and texts;
// nothing is thrown back to the host.
#include <cstring>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "exports/exports.h"

namespace {

// Checks the host's pointers, copies its flat option and input arrays into records, wraps its
// character buffers as views and hands all of this to the engine's run, then copies both records
// back. The result arrays and hx_summary go through as the host's own pointers, so the run works
// on the caller's memory there. A null argument or an exception is reported by setting status to
// 0; with status itself null there is nothing to report through, and the call returns at once.
constexpr std::size_t kShortText = 80;
constexpr std::size_t kLongText = 240;

// The host's int array is copied byte for byte into a record of std::int32_t words, which only
// works while the two types have the same width.
static_assert(sizeof(int) == sizeof(std::int32_t));

}  // namespace

extern "C" void VAPRONTX_V1(int* status, int* cycle_options, double* cycle_inputs,
                            int* name_lengths, double* temperature_results,
                            double* enthalpy_results, double* specific_volume_results,
                            double* pressure_results, double* entropy_results,
                            double* hx_summary, char* component_file_name_1,
                            char* component_file_name_2, char* component_file_name_3,
                            char* component_file_name_4, char* component_file_name_5,
                            char* reference_state_text, char* compressor_description,
                            char* refrigerant_label, char* note_text, char* base_directory,
                            char* report_title) {
  if (status == nullptr) return;
  try {
    char* names[] = {component_file_name_1, component_file_name_2, component_file_name_3,
                     component_file_name_4, component_file_name_5};
    bool complete = cycle_options != nullptr && cycle_inputs != nullptr &&
                    name_lengths != nullptr && temperature_results != nullptr &&
                    enthalpy_results != nullptr && specific_volume_results != nullptr &&
                    pressure_results != nullptr && entropy_results != nullptr &&
                    hx_summary != nullptr && reference_state_text != nullptr &&
                    compressor_description != nullptr && refrigerant_label != nullptr &&
                    note_text != nullptr && base_directory != nullptr && report_title != nullptr;
    for (const char* n : names) complete = complete && n != nullptr;
    if (!complete) {
      *status = 0;
      return;
    }

    // Copies, not casts, of the host's flat records; the fields the run rewrites go back.
    vapron::CycleOptions options;
    vapron::CycleInputs inputs;
    // The size comes from the record, not from the host, so the host's array must hold at least
    // that many bytes.
    std::memcpy(&options, cycle_options, sizeof options);
    std::memcpy(&inputs, cycle_inputs, sizeof inputs);

    vapron::CycleHostTexts texts;
    for (int i = 0; i < vapron::kCycleComponents; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // The view spans all 80 characters without looking for a terminator, so the host must supply
      // the full buffer, padding included.
      texts.component_file_names[k] = std::string_view(names[k], kShortText);
      texts.name_lengths[k] = name_lengths[k];
    }
    texts.reference_state_text = std::string_view(reference_state_text, kShortText);
    texts.compressor_description = std::string_view(compressor_description, kShortText);
    texts.refrigerant_label = std::string_view(refrigerant_label, kShortText);
    texts.note_text = std::string_view(note_text, kLongText);
    texts.base_directory = std::string_view(base_directory, kLongText);
    texts.report_title = std::string_view(report_title, kShortText);

    const vapron::CycleResultArrays results{temperature_results, enthalpy_results,
                                            specific_volume_results, pressure_results,
                                            entropy_results, hx_summary};
    // The run starts from the value the host left in status. If the run throws, the copies back
    // below are skipped, so the host's options and inputs keep what it passed in.
    std::int32_t run_status = *status;
    vapron::VAPRONTX_V1(run_status, options, inputs, results, texts);
    *status = run_status;
    std::memcpy(cycle_options, &options, sizeof options);
    std::memcpy(cycle_inputs, &inputs, sizeof inputs);
  } catch (...) {
    *status = 0;
  }
}

extern "C" void DETECTSUB(int* flag) {
  if (flag != nullptr) vapron::DETECTSUB(*flag);
}
