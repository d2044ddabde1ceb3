// An item's extended attributes and mode kept beside it in an AppleDouble
// "._name" companion file, where a disk has no attributes and no modes (FAT,
// exFAT). The layout is the one the Mac writes onto such disks, so a stick
// written here reads right on a Mac and the other way round: the header with
// two entries, the FinderInfo entry (id 9) holding the 32 bytes of
// FinderInfo followed by the 'ATTR' block of the other attributes, then the
// resource fork entry (id 2). The mode goes into the 'ATTR' block under a
// name of this program's own (kModeName), which a Mac shows as one more
// attribute; a companion without it (written by a Mac) holds no mode.
// Internal to the file layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework::companion {

constexpr std::string_view kPrefix = "._";
// The attribute that holds the mode: four bytes, big-endian.
constexpr std::string_view kModeName = "org.olvan.posix-mode";

struct Metadata {
  // By their names on Linux ("user." and the Mac's name), FinderInfo first
  // where there is one.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<std::uint32_t> mode;  // permission bits, set-id bits included
  bool Empty() const { return attributes.empty() && !mode; }
};

// The companion's bytes. Attributes outside the "user." namespace are not
// written: a Mac has no place for them.
std::string Encode(const Metadata& metadata);
// What a companion holds; nullopt for anything that is not a well-formed
// AppleDouble file (every offset and length checked), so a person's own
// "._" file is never taken for one.
std::optional<Metadata> Decode(std::string_view bytes);

}  // namespace framework::companion
