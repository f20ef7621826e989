// The entry points that the library exports to its host, with C linkage and every argument
// by pointer as the host passes it; each text is followed at the end by its length, by value.
#pragma once

#if defined(__GNUC__)
#define VAPRON_EXPORT __attribute__((visibility("default")))
#else
#define VAPRON_EXPORT
#endif

extern "C" {

// Reads or writes one named variable of the property engine (see vapron::PASSCMN). At most
// 255 characters of hstr and herr are read or written, fewer when their lengths are shorter;
// arr must hold as many values as the variable has. A null pointer other than arr refuses the
// call with ierr = 2 (with ierr null nothing is done). On Windows hosts the same entry is known
// by its standard-call name "_PASSCMN@52".
VAPRON_EXPORT void PASSCMN(const char* hvr, const int* iset, const int* icomp, const int* jcomp,
                           char* hstr, int* ilng, double* dbl, double* arr, int* ierr,
                           char* herr, int hvr_length, int hstr_length, int herr_length);

// Runs one cycle simulation (see vapron::VAPRONTX_V1): 21 arguments, all by pointer, no length
// arguments; the texts are 80 characters each except note_text and base_directory (240).
VAPRON_EXPORT void VAPRONTX_V1(int* status, int* cycle_options, double* cycle_inputs,
                               int* name_lengths, double* temperature_results,
                               double* enthalpy_results, double* specific_volume_results,
                               double* pressure_results, double* entropy_results,
                               double* hx_summary, char* component_file_name_1,
                               char* component_file_name_2, char* component_file_name_3,
                               char* component_file_name_4, char* component_file_name_5,
                               char* reference_state_text, char* compressor_description,
                               char* refrigerant_label, char* note_text, char* base_directory,
                               char* report_title);
// Asks a running simulation to stop (flag 1) or withdraws the request; may be called from
// another thread. One request for the process: it stops the runs of every thread, and every
// run clears it when it starts (the engine state is otherwise per thread; see
// properties/api.h).
VAPRON_EXPORT void DETECTSUB(int* flag);

}  // extern "C"
