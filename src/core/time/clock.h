// The program's clock.
//
// Everything that needs the current date or time (the century of two-digit
// years, the time of error-log entries, the collection's "is it 20:00 yet")
// asks the clock in force, so tests can fix it.
//
// File times use the platform's FILETIME form: a 64-bit count of 100 ns units
// since 1601-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <ctime>

namespace orvex {

using FileTime = std::uint64_t;

// A local calendar date and time.
struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time now.
  virtual LocalDateTime Now() const = 0;
  // The time now as a file time (UTC).
  virtual FileTime NowFileTime() const = 0;
};

// The system's clock and time zone.
class SystemClock : public Clock {
 public:
  LocalDateTime Now() const override;
  FileTime NowFileTime() const override;
};

// A clock that stands still at the time it is given (for tests). Its file
// time is that local time taken as UTC.
class FixedClock : public Clock {
 public:
  explicit FixedClock(const LocalDateTime& now) : now_(now) {}
  void Set(const LocalDateTime& now) { now_ = now; }
  LocalDateTime Now() const override { return now_; }
  FileTime NowFileTime() const override;

 private:
  LocalDateTime now_;
};

// The clock in force. Never null; the system clock unless one is installed.
Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). The caller keeps
// ownership and must uninstall it before destroying it.
void SetClock(Clock* clock);

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// Seconds and nanoseconds since 1970-01-01 UTC to a file time and back. Times
// before 1601 give 0.
FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds = 0);
void FileTimeToUnix(FileTime ft, std::int64_t& seconds, std::int64_t& nanoseconds);
// A calendar date and time taken as UTC to a file time.
FileTime FileTimeFromDateTime(const LocalDateTime& t);
// A file time to its UTC calendar date and time.
LocalDateTime DateTimeFromFileTime(FileTime ft);

}  // namespace orvex
