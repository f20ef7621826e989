// Fixed-length, blank-padded texts: the form in which the engine keeps names, codes and
// messages. Positions are 0-based here; routines that follow 1-based column rules convert.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vapron {

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kSize = N;

  constexpr FixedText() { chars_.fill(' '); }
  constexpr FixedText(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
  constexpr FixedText(const char* s) : FixedText(std::string_view(s)) {}  // NOLINT

  // N characters of code 0: the state of a code field before any setup wrote it.
  static constexpr FixedText zeros() {
    FixedText t;
    t.chars_.fill('\0');
    return t;
  }

  // Copies s, blank-padded; characters beyond N are cut (use fits() first where that
  // would be a fault).
  constexpr void assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    for (std::size_t i = 0; i < n; ++i) chars_[i] = s[i];
    for (std::size_t i = n; i < N; ++i) chars_[i] = ' ';
  }
  template <std::size_t M>
  constexpr void assign(const FixedText<M>& other) { assign(other.full()); }

  // True when s holds no character beyond the field other than trailing blanks.
  static constexpr bool fits(std::string_view s) {
    if (s.size() <= N) return true;
    return s.find_first_not_of(' ', N) == std::string_view::npos;
  }

  constexpr void blank() { chars_.fill(' '); }
  constexpr bool is_blank() const {
    return std::all_of(chars_.begin(), chars_.end(), [](char c) { return c == ' '; });
  }

  // The whole field, trailing blanks included.
  constexpr std::string_view full() const { return {chars_.data(), N}; }
  // Number of characters up to the last non-blank one (0 for a blank text).
  constexpr std::size_t trimmed_length() const {
    std::size_t n = N;
    while (n > 0 && chars_[n - 1] == ' ') --n;
    return n;
  }
  // The text without its trailing blanks.
  constexpr std::string_view view() const { return {chars_.data(), trimmed_length()}; }
  // The text up to its first NUL (a built message ends with one), without trailing blanks.
  constexpr std::string_view message() const {
    std::string_view v = full();
    const std::size_t nul = v.find('\0');
    if (nul != std::string_view::npos) v = v.substr(0, nul);
    const std::size_t last = v.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : v.substr(0, last + 1);
  }
  std::string str() const { return std::string(view()); }

  constexpr bool starts_with(std::string_view prefix) const { return full().starts_with(prefix); }
  constexpr std::size_t find(std::string_view s, std::size_t from = 0) const {
    return full().find(s, from);
  }

  constexpr char& operator[](std::size_t i) { return chars_[i]; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr char* data() { return chars_.data(); }
  constexpr const char* data() const { return chars_.data(); }
  static constexpr std::size_t size() { return N; }

  friend constexpr bool operator==(const FixedText& a, const FixedText& b) = default;
  // A shorter text compares as if padded with blanks, so "NA" equals "NA " in a 3-character
  // field while "NA\0" does not.
  friend constexpr bool operator==(const FixedText& a, std::string_view b) {
    if (!fits(b)) return false;
    const std::size_t n = std::min(b.size(), N);
    for (std::size_t i = 0; i < n; ++i)
      if (a.chars_[i] != b[i]) return false;
    for (std::size_t i = n; i < N; ++i)
      if (a.chars_[i] != ' ') return false;
    return true;
  }
  friend constexpr bool operator==(const FixedText& a, const char* b) {
    return a == std::string_view(b);
  }

 private:
  std::array<char, N> chars_{};
};

using ErrorText = FixedText<255>;
using PathText = FixedText<255>;
using ModelCode = FixedText<3>;

}  // namespace vapron
