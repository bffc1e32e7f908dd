// The layout pictures built into the program, looked up by name in the generated data.
#include "content/embedded.h"

#include "content/embedded_data.h"

namespace v6::content {

std::span<const uint8_t> LayoutPicture(std::string_view name) {
  if (name.starts_with("text/")) return {};
  std::span<const uint8_t> blob = data::Find(name);
  return blob;
}

std::span<const uint8_t> WindowIconRgba() { return data::Find("window_icon"); }

}  // namespace v6::content
