// Runs one command as a child process and writes how long it ran, its peak
// resident set, its exit status and the processor time it used into a result
// file, as one line
// "<seconds> <peak KB> <status> <processor seconds>":
//
//   tarn_bench_spawn RESULT_FILE COMMAND [ARGUMENTS...]
//
// The time runs from just before the spawn to the return of wait4, so it holds
// the command's whole process and nothing of this program's own start. The peak
// and the processor time (user and system) come from wait4's resource usage; on
// a busy machine the processor time varies far less than the time on the clock.
// A child starts with the peak of the process it was spawned from, so the
// benchmark spawns through this small program rather than from its much larger
// script interpreter: the floor is this program's own resident set (about 1
// MB). The command's standard streams are those of this program. Status: the
// exit code, or 128 plus the signal number; 127 when the command could not be
// started.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

namespace {

double seconds_between(const timespec& from, const timespec& to) {
  return static_cast<double>(to.tv_sec - from.tv_sec) +
         static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RESULT_FILE COMMAND [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  std::FILE* result = std::fopen(argv[1], "w");
  if (!result) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], std::strerror(errno));
    return 2;
  }
  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ);
  int status = 127;
  rusage usage{};
  if (spawned == 0) {
    int wait_status = 0;
    pid_t waited = 0;
    do {
      waited = wait4(pid, &wait_status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (waited == pid)
      status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  } else {
    clock_gettime(CLOCK_MONOTONIC, &end);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], argv[2], std::strerror(spawned));
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::fprintf(result, "%.6f %ld %d %.6f\n", seconds_between(start, end), usage.ru_maxrss, status,
               cpu);
  const bool written = std::fclose(result) == 0;
  return written ? 0 : 2;
}
