#include "rtl/System.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vcl {

void TObject::Free() {
  BeforeDestruction();
  Destroy();
  delete this;
}

std::string TObject::ClassName() const { return TypeName(typeid(*this)); }

std::string TypeName(const std::type_info& Info) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(Info.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : Info.name();
  // Drop template arguments' namespaces are kept; the class's own namespace goes.
  std::size_t angle = name.find('<');
  std::size_t colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace vcl
