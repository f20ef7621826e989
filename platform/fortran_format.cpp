#include "platform/fortran_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <type_traits>

namespace vapron::fortran {
namespace {

// ---- output helpers -----------------------------------------------------------------------

std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

std::string right_align(std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  if (text.size() > width) return stars(w);
  std::string out(width - text.size(), ' ');
  out += text;
  return out;
}

std::string non_finite(double v, int w) {
  if (std::isnan(v)) return right_align("NaN", w);
  if (v < 0) return right_align(w >= 9 ? "-Infinity" : "-Inf", w);
  return right_align(w >= 8 ? "Infinity" : "Inf", w);
}

// The "0" before the point is optional in Fortran output: it is written unless the field would
// overflow without it. A body "0." (F w.0 of a small value) keeps it, so a digit remains.
std::string fit_number(bool negative, std::string body, int w) {
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  if (body.size() + negative > width && body.size() > 2 && body.compare(0, 2, "0.") == 0) {
    body.erase(0, 1);
  }
  if (body.size() + negative > width) return stars(w);
  std::string out(width - body.size() - negative, ' ');
  if (negative) out += '-';
  out += body;
  return out;
}

std::string chars(double x, std::chars_format format, int precision) {
  // Enough for the fixed form of the largest double with `precision` decimals.
  std::string s(static_cast<std::size_t>(precision) + 330, '\0');
  const auto result = std::to_chars(s.data(), s.data() + s.size(), x, format, precision);
  s.resize(static_cast<std::size_t>(result.ptr - s.data()));
  return s;
}

// True when x > 0 lies exactly halfway between two multiples of 10^place. With x = m 2^e and m
// odd, the decimal expansion of x ends at 10^e when e < 0 (its last digit a 5) and x is an
// integer otherwise; the tie needs that last 5 one place below `place`.
bool is_decimal_tie(double x, int place) {
  if (!(x > 0)) return false;
  int binary_exponent = 0;
  const double fraction = std::frexp(x, &binary_exponent);
  auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int e = binary_exponent - 53;
  while ((m & 1u) == 0) {
    m >>= 1;
    ++e;
  }
  if (e != place - 1) return false;
  if (place <= 0) return true;
  // x = m 2^(place-1) is (k + 1/2) 10^place exactly when m is a multiple of 5^place.
  std::uint64_t power = 1;
  for (int i = 0; i < place; ++i) {
    if (power > m) return false;
    power *= 5;
  }
  return m % power == 0;
}

// Adds one unit in the last digit of a digit string that may hold a '.'; a carry out of the
// first digit puts a "1" in front.
void increment_last_digit(std::string& s) {
  for (auto i = s.size(); i-- > 0;) {
    if (s[i] == '.') continue;
    if (s[i] != '9') {
      ++s[i];
      return;
    }
    s[i] = '0';
  }
  s.insert(s.begin(), '1');
}

// to_chars rounds to nearest and breaks exact ties to even; Fortran output breaks them away
// from zero. A tie's expansion ends one digit further on, so that longer text is exact and
// rounding it up by hand gives the result.

// |x| with d decimals: "123.450", "0.500", "3." (the point is always written).
std::string fixed_digits(double ax, int d) {
  std::string s;
  if (is_decimal_tie(ax, -d)) {
    s = chars(ax, std::chars_format::fixed, d + 1);
    s.pop_back();
    increment_last_digit(s);
  } else {
    s = chars(ax, std::chars_format::fixed, d);
    if (d == 0) s += '.';
  }
  return s;
}

struct Significand {
  std::string digits;  // n digits, the first non-zero unless the value is zero
  int exponent = 0;    // value = 0.digits x 10^exponent
};

Significand parse_scientific(const std::string& s) {
  Significand r;
  const auto e = s.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') r.digits += s[i];
  }
  r.exponent = std::atoi(s.c_str() + e + 1) + 1;
  return r;
}

// |x| rounded to n >= 1 significant digits.
Significand significant_digits(double ax, int n) {
  Significand longer = parse_scientific(chars(ax, std::chars_format::scientific, n));
  if (!is_decimal_tie(ax, longer.exponent - n)) {
    return parse_scientific(chars(ax, std::chars_format::scientific, n - 1));
  }
  longer.digits.pop_back();
  increment_last_digit(longer.digits);
  if (longer.digits.size() > static_cast<std::size_t>(n)) {
    longer.digits.pop_back();
    ++longer.exponent;
  }
  return longer;
}

// ---- input helpers ------------------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (!is_blank(c)) out += c;
  }
  return out;
}

// Optional sign and digits only.
bool parse_int(std::string_view s, int& value) {
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (!all_digits(s)) return false;
  long long magnitude = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  const long long v = negative ? -magnitude : magnitude;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

// [sign] digits [. digits] [exponent], the exponent a letter E/D/Q (either case) with an
// optional signed integer, or a sign and digits alone ("1.5+3"). A mantissa without a point
// has implied_decimals implied decimals. The text is rewritten as integer digits and a decimal
// exponent for from_chars, which rounds correctly.
bool parse_real(std::string_view s, int implied_decimals, double& value) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  const bool negative = i < n && s[i] == '-';
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  std::string digits;
  long long point = -1;  // digits before the point
  for (; i < n; ++i) {
    if (is_digit(s[i])) {
      digits += s[i];
    } else if (s[i] == '.' && point < 0) {
      point = static_cast<long long>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return false;
  long long exponent = 0;
  if (i < n) {
    const char c = s[i];
    const bool letter = std::string_view("EeDdQq").find(c) != std::string_view::npos;
    if (!letter && c != '+' && c != '-') return false;
    if (letter) ++i;
    const bool exponent_negative = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    if (!all_digits(s.substr(i))) return false;
    for (; i < n; ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000LL);
    if (exponent_negative) exponent = -exponent;
  }
  if (point < 0) {
    point = static_cast<long long>(digits.size());
    exponent -= implied_decimals;
  }
  exponent -= static_cast<long long>(digits.size()) - point;

  std::string text = negative ? "-" : "";
  text += digits;
  text += 'e';
  text += std::to_string(exponent);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as zero, as the run-time does; too large is refused.
    const auto first = digits.find_first_not_of('0');
    const long long magnitude =
        exponent + static_cast<long long>(digits.size()) - static_cast<long long>(first);
    if (magnitude > 0) return false;
    v = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != text.data() + text.size()) {
    return false;
  }
  value = v;
  return true;
}

bool assign(const ListItem& item, std::string_view text) {
  return std::visit(
      [text](auto* target) {
        std::remove_pointer_t<decltype(target)> v{};
        bool ok = false;
        if constexpr (std::is_same_v<decltype(v), double>) {
          ok = parse_real(text, 0, v);
        } else {
          ok = parse_int(text, v);
        }
        if (ok && target != nullptr) *target = v;
        return ok;
      },
      item);
}

// One list-directed read. A value separator is blanks with at most one comma; the end of a
// record counts as blanks, so a comma opening the next record still belongs to the separator
// before it. A comma that follows a comma, or opens the read, is a null value.
class ListReader {
 public:
  explicit ListReader(RecordSource& source) : source_(source) {}

  ReadStatus read(std::span<const ListItem> items) {
    // Even an empty list consumes a record.
    if (const ReadStatus st = source_.next(record_); st != ReadStatus::ok) return st;
    std::size_t next_item = 0;
    while (next_item < items.size()) {
      if (const ReadStatus st = skip_to_text(); st != ReadStatus::ok) return st;
      const char c = record_[pos_];
      if (c == '/') return ReadStatus::ok;
      if (c == ',') {
        ++pos_;
        if (last_ != Separator::blanks) ++next_item;  // null value
        last_ = Separator::comma;
        continue;
      }
      const std::size_t end = record_.find_first_of(" \t\r,/!", pos_);
      const std::string_view token =
          std::string_view(record_).substr(pos_, end == std::string::npos ? end : end - pos_);
      pos_ += token.size();
      end_value();

      long long repeat = 1;
      std::string_view constant = token;
      if (const auto star = token.find('*'); star != std::string_view::npos) {
        const std::string_view count = token.substr(0, star);
        if (!all_digits(count)) return ReadStatus::error;
        const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), repeat);
        if (ec != std::errc() || repeat == 0) return ReadStatus::error;
        constant = token.substr(star + 1);  // empty: r null values
      }
      for (long long r = 0; r < repeat && next_item < items.size(); ++r, ++next_item) {
        if (!constant.empty() && !assign(items[next_item], constant)) return ReadStatus::error;
      }
    }
    return ReadStatus::ok;
  }

 private:
  enum class Separator { none, comma, blanks };

  // Moves to the next character that is not blank, crossing record ends; "!" ends a record.
  ReadStatus skip_to_text() {
    for (;;) {
      while (pos_ < record_.size() && is_blank(record_[pos_])) ++pos_;
      if (pos_ < record_.size() && record_[pos_] != '!') return ReadStatus::ok;
      if (const ReadStatus st = source_.next(record_); st != ReadStatus::ok) return st;
      pos_ = 0;
    }
  }

  // Takes the separator after a value: blanks and one comma within the record.
  void end_value() {
    while (pos_ < record_.size() && is_blank(record_[pos_])) ++pos_;
    if (pos_ < record_.size() && record_[pos_] == ',') {
      ++pos_;
      last_ = Separator::comma;
    } else {
      last_ = Separator::blanks;
    }
  }

  RecordSource& source_;
  std::string record_;
  std::size_t pos_ = 0;
  Separator last_ = Separator::none;
};

// An internal read: each line of the text is a record.
class TextSource final : public RecordSource {
 public:
  explicit TextSource(std::string_view text) : rest_(text) {}

  ReadStatus next(std::string& record) override {
    if (done_) return ReadStatus::end_of_file;
    const auto newline = rest_.find('\n');
    record.assign(rest_.substr(0, newline));
    if (newline == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(newline + 1);
    }
    return ReadStatus::ok;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

}  // namespace

// ---- output -------------------------------------------------------------------------------

std::string format_i(long long value, int w) { return right_align(std::to_string(value), w); }

std::string format_f(double value, int w, int d) {
  if (w <= 0) return {};
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 0) return stars(w);
  // -0.0 < 0 is false: an exact zero has no sign, a negative value rounded to zero keeps it.
  return fit_number(value < 0, fixed_digits(std::fabs(value), d), w);
}

std::string format_e(double value, int w, int d, int scale, int exponent_digits) {
  if (w <= 0) return {};
  if (!std::isfinite(value)) return non_finite(value, w);
  const int k = scale;
  if (d < 0 || k <= -d || k > d + 1) return stars(w);
  const int n = k > 0 ? d + 1 : d + k;
  const double ax = std::fabs(value);
  // Zero is written with exponent 0.
  const Significand s = ax == 0 ? Significand{std::string(static_cast<std::size_t>(n), '0'), k}
                                : significant_digits(ax, n);
  std::string body;
  if (k > 0) {
    body = s.digits.substr(0, static_cast<std::size_t>(k)) + "." +
           s.digits.substr(static_cast<std::size_t>(k));
  } else {
    body = "0." + std::string(static_cast<std::size_t>(-k), '0') + s.digits;
  }
  const int exponent = s.exponent - k;
  const int magnitude = std::abs(exponent);
  std::string digits = std::to_string(magnitude);
  if (exponent_digits > 0) {
    if (digits.size() > static_cast<std::size_t>(exponent_digits)) return stars(w);
    digits.insert(0, static_cast<std::size_t>(exponent_digits) - digits.size(), '0');
    body += 'E';
  } else {
    if (magnitude > 999) return stars(w);
    // Three exponent digits take the place of the letter.
    digits.insert(0, (magnitude > 99 ? 3 : 2) - digits.size(), '0');
    if (magnitude <= 99) body += 'E';
  }
  body += exponent < 0 ? '-' : '+';
  body += digits;
  return fit_number(value < 0, std::move(body), w);
}

std::string format_g(double value, int w, int d) {
  if (w <= 0) return {};
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 1) return stars(w);
  int decimals = d - 1;
  if (value != 0) {
    // The choice of form follows the value as rounded to d digits.
    const int exponent = significant_digits(std::fabs(value), d).exponent;
    if (exponent < 0 || exponent > d) return format_e(value, w, d);
    decimals = d - exponent;
  }
  if (w <= 4) return stars(w);
  const std::string fixed = format_f(value, w - 4, decimals);
  if (fixed.find('*') != std::string::npos) return stars(w);
  return fixed + "    ";
}

std::string format_a(std::string_view text, int w) {
  if (w <= 0) return {};
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

// ---- input --------------------------------------------------------------------------------

ReadStatus read_list(RecordSource& source, std::span<const ListItem> items) {
  return ListReader(source).read(items);
}

ReadStatus read_list(std::string_view text, std::span<const ListItem> items) {
  TextSource source(text);
  return read_list(source, items);
}

std::string column_text(std::string_view record, int first_col, int width) {
  std::string out(static_cast<std::size_t>(std::max(width, 0)), ' ');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const long long col = static_cast<long long>(first_col) + static_cast<long long>(i);
    if (col >= 1 && col <= static_cast<long long>(record.size())) {
      out[i] = record[static_cast<std::size_t>(col - 1)];
    }
  }
  return out;
}

bool integer_part(double value, int& n) {
  const double whole = std::trunc(value);
  // The comparison also refuses NaN; both bounds are exact doubles.
  if (!(whole >= static_cast<double>(std::numeric_limits<int>::min()) &&
        whole <= static_cast<double>(std::numeric_limits<int>::max())))
    return false;
  n = static_cast<int>(whole);
  return true;
}

ReadStatus read_int_field(std::string_view field, int& value) {
  const std::string text = without_blanks(field);
  if (text.empty()) {
    value = 0;
    return ReadStatus::ok;
  }
  return parse_int(text, value) ? ReadStatus::ok : ReadStatus::error;
}

ReadStatus read_real_field(std::string_view field, int d, double& value) {
  const std::string text = without_blanks(field);
  if (d < 0) return ReadStatus::error;
  if (text.empty()) {
    value = 0;
    return ReadStatus::ok;
  }
  return parse_real(text, d, value) ? ReadStatus::ok : ReadStatus::error;
}

}  // namespace vapron::fortran
