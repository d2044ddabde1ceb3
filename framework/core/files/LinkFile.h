// A symbolic link kept as a small file, where a disk has no links (FAT,
// exFAT): the "XSym" layout that the Mac writes onto such disks and that
// Linux's network client reads as a link ("mfsymlinks"). Internal to the
// file layer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace framework::linkfile {

// Every link file has exactly this size: "XSym\n", the target's length in
// four digits and "\n", the MD5 of the target in 32 hexadecimal digits and
// "\n", the target, then "\n" and spaces up to the size.
constexpr std::size_t kSize = 1067;
// The longest target such a file holds.
constexpr std::size_t kLongestTarget = 1024;

// The file's bytes for a link to `target`; nullopt when the target is empty
// or longer than kLongestTarget.
std::optional<std::string> Encode(std::string_view target);
// The target a link file leads to; nullopt for anything that is not a
// well-formed link file (size, header, length, checksum and padding all
// checked), so a person's own file is never taken for one.
std::optional<std::string> Decode(std::string_view bytes);

}  // namespace framework::linkfile
