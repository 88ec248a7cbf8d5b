/*
 * Implements how a TObject ends. Free runs the ending order, the destructor releases the
 * weak-reference block in every case, and LifeBlock makes that block on first request. Under
 * GV_LIFE_CHECKS, Free and the destructor abort with a message when an object ends other than by
 * New followed by Free.
 */
#include "rtl/System.h"

#include <cstdio>

#include "rtl/Lifetime.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vcl {

TObject::~TObject() {
#ifdef GV_LIFE_CHECKS
  if (FMade != msEnding)
    AssertionFailure(FMade == msMade ? "object made by New destroyed without Free"
                                     : "object not made by New destroyed",
                     __FILE__, __LINE__);
#endif
  EndLife();
}

TLifeBlock* TObject::LifeBlock() const {
  // Made on demand with one reference, the object's own; weak references add theirs to the same
  // block.
  if (!FLife) {
    FLife = new TLifeBlock;
    FLife->Refs = 1;
  }
  return FLife;
}

void TObject::EndLife() noexcept {
  if (!FLife) return;
  // Marked dead before the object lets go of the block, so holders that outlive the object see it
  // gone. A second call finds FLife null and returns.
  FLife->Alive = false;
  ReleaseLifeBlock(FLife);
  FLife = nullptr;
}

void ReleaseLifeBlock(TLifeBlock* Block) noexcept {
  if (--Block->Refs == 0) delete Block;
}

void AssertionFailure(const char* Condition, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", File, Line, Condition);
  std::fflush(stderr);
  std::abort();
}

void TObject::Free() {
#ifdef GV_LIFE_CHECKS
  if (FMade != msMade) {
    std::string what = ClassName() + (FMade == msEnding ? " freed twice or while it ends" : " freed but not made by New");
    AssertionFailure(what.c_str(), __FILE__, __LINE__);
  }
#endif
  FMade = msEnding;
  // Weak references read nullptr from the moment the object starts to go.
  EndLife();
  BeforeDestruction();
  Destroy();
  // The memory goes last, and the caller must not touch the object afterwards.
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
  // Only a "::" before the first '<' counts, so "vcl::TList<vcl::TItem>" becomes
  // "TList<vcl::TItem>".
  std::size_t colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace vcl
