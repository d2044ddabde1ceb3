// The readers of what stands on a FAT stick for links, attributes and names,
// on any bytes: a companion that decodes encodes to one that decodes to the
// same; a link file that decodes leads where the one its target encodes to
// leads; a name
// read back from the stick's spelling of it is the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/files/Companion.h"
#include "framework/core/files/ForeignNames.h"
#include "framework/core/files/LinkFile.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool SameMetadata(const framework::companion::Metadata& a, const framework::companion::Metadata& b) {
  return a.attributes == b.attributes && a.mode == b.mode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  namespace companion = framework::companion;
  if (const auto held = companion::Decode(bytes)) {
    const auto again = companion::Decode(companion::Encode(*held));
    Require(again.has_value());
    // An attribute named like the mode's own, or a FinderInfo of another
    // size, has no place in what is written again.
    const auto third = companion::Decode(companion::Encode(*again));
    Require(third && SameMetadata(*again, *third));
  }
  if (const auto target = framework::linkfile::Decode(bytes)) {
    const auto written = framework::linkfile::Encode(*target);
    Require(written && framework::linkfile::Decode(*written) == target);
  }
  const std::string name(bytes.substr(0, 255));
  if (name.find('\0') == std::string::npos && name.find('/') == std::string::npos) {
    Require(framework::foreignnames::FromDisk(framework::foreignnames::ToDisk(name)) == name ||
            name.find("\xEF\x80") != std::string::npos);
  }
  return 0;
}
