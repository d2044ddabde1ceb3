// Names on disks that forbid some characters (FAT, exFAT): the Mac keeps
// such a name there by putting a character of Unicode's private-use area in
// place of each forbidden one, and reads it back the same way. The mapping:
// the control characters 0x01-0x1F become U+F001-U+F01F; '"' U+F020, '*'
// U+F021, ':' U+F022, '<' U+F023, '>' U+F024, '?' U+F025, '\' U+F026, '|'
// U+F027; a space or a dot at the end of the name U+F028 and U+F029 (the
// whole run of them there). Internal to the file layer.
#pragma once

#include <string>
#include <string_view>

namespace framework::foreignnames {

// The name as such a disk holds it; the name itself when it has nothing to
// put in place.
std::string ToDisk(std::string_view name);
// The name as it was, read from such a disk; the name itself when it holds
// no stand-in.
std::string FromDisk(std::string_view name);

}  // namespace framework::foreignnames
