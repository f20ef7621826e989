// The exported entry points: they turn the host's pointers and lengths into the engine's
// arguments and forward; nothing is thrown back to the host.
#include "exports/exports.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/api.h"

namespace {

constexpr std::size_t kTextLength = 255;
// The most values any array variable has.
constexpr std::size_t kArrayLength = 100;

// How many characters of a host text of `length` the engine reads or writes.
std::size_t text_length(int length) {
  return length > 0 ? std::min(static_cast<std::size_t>(length), kTextLength) : 0;
}

void copy_out(std::string_view text, char* host, int length) {
  const std::size_t n = text_length(length);
  std::copy_n(text.begin(), n, host);
}

}  // namespace

extern "C" void PASSCMN(const char* hvr, const int* iset, const int* icomp, const int* jcomp,
                        char* hstr, int* ilng, double* dbl, double* arr, int* ierr, char* herr,
                        int hvr_length, int hstr_length, int herr_length) {
  if (ierr == nullptr) return;
  vapron::ErrorText message;
  try {
    if (hvr == nullptr || iset == nullptr || icomp == nullptr || jcomp == nullptr ||
        hstr == nullptr || ilng == nullptr || dbl == nullptr) {
      *ierr = 2;
      message.assign("[PASSCMN error] inputs out of bounds");
    } else {
      vapron::PathText text(std::string_view(hstr, text_length(hstr_length)));
      const std::span<double> values =
          arr == nullptr ? std::span<double>{} : std::span<double>(arr, kArrayLength);
      const std::string_view name(hvr, hvr_length > 0 ? static_cast<std::size_t>(hvr_length) : 0);
      vapron::PASSCMN(name, *iset, *icomp, *jcomp, text, *ilng, *dbl, values, *ierr, message);
      if (*iset != 1) copy_out(text.full(), hstr, hstr_length);
    }
  } catch (...) {
    *ierr = 2;
    message.assign("[PASSCMN error] inputs out of bounds");
  }
  if (herr != nullptr) copy_out(message.full(), herr, herr_length);
}
