// The transport and interfacial sections of a fluid file (transport by corresponding states,
// viscosity, thermal conductivity, surface tension, dielectric constant, collision integrals,
// critical enhancement), and the section texts shared with the fluid-file reader.
#pragma once

#include <string_view>

#include "platform/fixed_text.h"
#include "properties/setup/fluid_file_names.h"
#include "properties/storage.h"

namespace vapron {

using SectionDescription = FixedText<251>;

// A record of a fluid file as the reader hands it on: marker ("#" default, "@" alternative,
// anything else for a line inside a section), keyword, and the model line in effect.
struct SectionRecord {
  char marker = ' ';
  ModelCode keyword;
  ModelCode model_code;
  SectionDescription description;
};

// What the reader keeps over one file for the end of it: whether a viscosity and a
// conductivity model of the slot were found, and the codes to fall back on when not.
struct TransportFallback {
  ModelCode default_viscosity_code;
  ModelCode default_conductivity_code;
  bool viscosity_found = false;
  bool conductivity_found = false;
};

// Dispatches one record of slot icomp's file. ref_name receives the raw file name of the
// reference fluid that a transport section names (blank otherwise), ref_eos_code its
// equation-of-state code. ierr/herr are written only when this routine reports (104, -103).
void SETUP_COMPONENT_MODELS(int nread, int icomp, const SectionRecord& record,
                            FluidFileNames& names, TransportFallback& fallback,
                            PathText& ref_name, ModelCode& ref_eos_code, int& ierr,
                            ErrorText& herr);

// "code + description + NUL", the form of a ModelDescriptions entry.
LongText description_entry(const ModelCode& code, const SectionDescription& description);

// "[SETUP error 104] <word> in setup of (code) model for component #slot:  " + the first 182
// characters of the reader's message; `word` is "Error" for the reader, "error" here.
void report_section_failure(std::string_view word, const ModelCode& code, int icomp,
                            const ErrorText& reader_message, int& ierr, ErrorText& herr);
// Warning -103: an unknown model code in a section of slot icomp.
void report_unknown_model(const ModelCode& code, int icomp, int& ierr, ErrorText& herr);

}  // namespace vapron
