// Disks that hold no links, no extended attributes and no modes (FAT and
// exFAT sticks, through the kernel's drivers or FUSE): how the copy knows
// them by their own answers, and the small file work of the stand-ins kept
// there in place of those things (LinkFile.h, Companion.h). Internal to the
// file layer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/files/Companion.h"

namespace framework::foreign {

// True for the answers with which a disk says that it cannot hold a thing
// at all: ENOSYS from the FUSE drivers, EPERM from the kernel's FAT drivers
// (links, hard links, modes, owners), EOPNOTSUPP (attributes). The callers
// ask only where the thing itself is refused, never for a refused name.
bool CannotHold(int error);
// True for the answers with which a disk says that it holds no extended
// attributes.
bool CannotHoldAttributes(int error);

// True when the disk of the open folder `folder` holds stand-ins: it answers
// that it has no extended attributes, and it is a FAT or exFAT disk of the
// kernel or a FUSE disk (as the FAT drivers are). Only there are link files
// and companions read as what they stand for; elsewhere a file of the same
// bytes is the person's own.
bool HoldsStandIns(int folder);

// The whole of the regular file `name` in `folder` when it has at most
// `limit` bytes; nullopt otherwise or when it cannot be read.
std::optional<std::string> ReadSmallFile(int folder, const std::string& name, std::size_t limit);
// The well-formed companion of the item `name` in `folder`; nullopt where
// there is none.
std::optional<companion::Metadata> ReadCompanion(int folder, const std::string& name);
// Makes the new file `name` in `folder` (never replacing one) holding
// `bytes`, with the access and modification times `times` where not null.
// False with errno telling why.
bool WriteNewFile(int folder, const std::string& name, std::string_view bytes, const struct timespec* times);

// How many entries the folder `name` in `folder` holds; nullopt for
// another item, or where it cannot be listed.
std::optional<std::size_t> CountNames(int folder, const std::string& name);

}  // namespace framework::foreign
