// The times of a stat record by one name on every system (Linux calls the
// fields st_atim, macOS st_atimespec). Internal to the file layer.
#pragma once

#include <sys/stat.h>

#include <ctime>

namespace framework {

#ifdef __APPLE__
inline const timespec& AccessTime(const struct stat& info) { return info.st_atimespec; }
inline const timespec& ModificationTime(const struct stat& info) { return info.st_mtimespec; }
inline const timespec& ChangeTime(const struct stat& info) { return info.st_ctimespec; }
#else
inline const timespec& AccessTime(const struct stat& info) { return info.st_atim; }
inline const timespec& ModificationTime(const struct stat& info) { return info.st_mtim; }
inline const timespec& ChangeTime(const struct stat& info) { return info.st_ctim; }
#endif

}  // namespace framework
