/*
 * Keeps a table from unit number to stream for each thread, in which a unit has an entry only
 * while it is open. The three open calls share one routine, which enters the unit only once its
 * stream has opened, so a failed open leaves the number free. The direction is fixed at opening:
 * reading a unit opened for writing, or the reverse, fails without touching the stream.
 */
#include "platform/file_units.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "platform/thread_state.h"

namespace vapron::platform {
namespace {

struct Unit {
  std::fstream stream;
  bool writable = false;
};

std::map<int, std::unique_ptr<Unit>>& units() {
  VAPRON_LOCAL_TLS thread_local std::map<int, std::unique_ptr<Unit>> table;
  return table;
}

OpenObserver& observer() {
  VAPRON_LOCAL_TLS thread_local OpenObserver o = nullptr;
  return o;
}

Unit* find(int unit) {
  auto it = units().find(unit);
  return it == units().end() ? nullptr : it->second.get();
}

bool has_drive_letter(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
}

enum class Access { read, create, append };

bool open_unit(int unit, std::string_view path, Access access) {
  const std::string native = native_path(path);
  bool ok = false;
  // A unit still open is refused, not reopened: its stream stays as it was until the caller closes
  // it.
  if (!native.empty() && !unit_is_open(unit)) {
    std::error_code ec;
    const auto status = std::filesystem::status(native, ec);
    const bool regular = std::filesystem::is_regular_file(status);
    const bool allowed = access == Access::read ? regular
                                                : regular || !std::filesystem::exists(status);
    if (allowed) {
      std::ios::openmode mode = std::ios::binary;
      switch (access) {
        case Access::read: mode |= std::ios::in; break;
        case Access::create: mode |= std::ios::out | std::ios::trunc; break;
        case Access::append: mode |= std::ios::out | std::ios::app; break;
      }
      auto u = std::make_unique<Unit>();
      u->stream.open(native, mode);
      u->writable = access != Access::read;
      if (u->stream.is_open()) {
        units()[unit] = std::move(u);
        ok = true;
      }
    }
  }
  // Refused attempts are reported too, with the path as the caller gave it, not its native form.
  if (observer()) observer()(path, ok);
  return ok;
}

class UnitRecords final : public fortran::RecordSource {
 public:
  explicit UnitRecords(int unit) : unit_(unit) {}
  ReadStatus next(std::string& record) override { return read_line(unit_, record); }

 private:
  int unit_;
};

}  // namespace

// The NUL cut comes before the trim, so blanks in front of a NUL go as well: "out\a.txt  " gives
// "out/a.txt". A blank path gives an empty one, which opening and removing both refuse.
std::string native_path(std::string_view path) {
  const std::size_t nul = path.find('\0');
  if (nul != std::string_view::npos) path = path.substr(0, nul);
  const std::size_t last = path.find_last_not_of(' ');
  path = last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
  if (has_drive_letter(path)) return {};
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool unit_is_open(int unit) { return find(unit) != nullptr; }

// Nothing is reserved: until an open on the number succeeds, a second call returns the same one.
int first_free_unit(int from) {
  int unit = from;
  while (unit_is_open(unit)) ++unit;
  return unit;
}

bool open_existing(int unit, std::string_view path) {
  return open_unit(unit, path, Access::read);
}

bool open_new(int unit, std::string_view path) { return open_unit(unit, path, Access::create); }

bool open_append(int unit, std::string_view path) {
  return open_unit(unit, path, Access::append);
}

bool remove_file(std::string_view path) {
  const std::string native = native_path(path);
  if (native.empty()) return false;
  std::error_code ec;
  const auto entry = std::filesystem::symlink_status(native, ec);
  // Tested before ec, since a missing file can set ec too and counts as success here. The status
  // is that of a link itself, so a dangling link is still found and removed.
  if (entry.type() == std::filesystem::file_type::not_found) return true;
  if (ec) return false;
  // A folder that carries a report's name is the user's, not a stale report.
  if (std::filesystem::is_directory(entry) || std::filesystem::is_directory(native, ec)) {
    return false;
  }
  return std::filesystem::remove(native, ec) && !ec;
}

ReadStatus read_line(int unit, std::string& line) {
  Unit* u = find(unit);
  if (u == nullptr || u->writable) return ReadStatus::error;
  // A last line without a newline still reads as ok; only the call after it reports the end.
  if (!std::getline(u->stream, line)) {
    line.clear();
    return u->stream.eof() ? ReadStatus::end_of_file : ReadStatus::error;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return ReadStatus::ok;
}

ReadStatus read_list(int unit, std::span<const fortran::ListItem> items) {
  UnitRecords records(unit);
  return fortran::read_list(records, items);
}

bool write_line(int unit, std::string_view line) {
  Unit* u = find(unit);
  if (u == nullptr || !u->writable) return false;
  u->stream.write(line.data(), static_cast<std::streamsize>(line.size()));
  u->stream.put('\n');
  return static_cast<bool>(u->stream);
}

bool rewind(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return false;
  // Reading to the end leaves the stream failed, and a seek on a failed stream does nothing, so
  // the state is cleared first.
  u->stream.clear();
  u->stream.seekg(0);
  u->stream.seekp(0);
  return static_cast<bool>(u->stream);
}

bool at_end(int unit) {
  Unit* u = find(unit);
  if (u == nullptr || u->writable) return true;
  return u->stream.peek() == std::char_traits<char>::eof();
}

bool close(int unit) {
  auto it = units().find(unit);
  if (it == units().end()) return false;
  it->second->stream.close();
  // Taken before the erase destroys the stream; the unit is freed even when closing failed.
  const bool ok = !it->second->stream.fail();
  units().erase(it);
  return ok;
}

void close_all() {
  for (auto& [unit, u] : units()) u->stream.close();
  units().clear();
}

OpenObserver set_open_observer(OpenObserver o) { return std::exchange(observer(), o); }

}  // namespace vapron::platform
