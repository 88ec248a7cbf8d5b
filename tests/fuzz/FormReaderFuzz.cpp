// libFuzzer target: the form-file reader must turn any input into components or a clean
// error, never a crash, a leak or undefined behaviour. What it reads must write back and read
// again. Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../platform/classes/StreamTestClasses.h"

using namespace vcl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  streamtest::RegisterStreamTestClasses();
  static TComponent* module = [] {
    TComponent* m = New<TComponent>(nullptr);
    m->SetName("DataModule1");
    New<streamtest::TGadget>(m)->SetName("Source1");
    return m;
  }();
  auto lookup = [](const std::string& Name) -> TComponent* {
    return SameText(Name, "DataModule1.Source1") ? module->Components(0) : nullptr;
  };
  std::string text(reinterpret_cast<const char*>(Data), Size);
  TComponent* root = nullptr;
  try {
    root = ReadComponentText(text, nullptr, lookup);
  } catch (const Exception&) {
    return 0;
  }
  // Whatever was read writes back, reads again and writes the same text: any failure on the
  // way is a finding, reported with its message.
  try {
    std::string written = WriteComponentText(root);
    TComponent* again = ReadComponentText(written, nullptr, lookup);
    std::string rewritten = WriteComponentText(again);
    again->Free();
    if (rewritten != written) {
      std::fprintf(stderr, "round trip changed the form:\n%s\n---\n%s\n", written.c_str(), rewritten.c_str());
      __builtin_trap();
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "round trip failed: %s\n", e.Message().c_str());
    __builtin_trap();
  }
  root->Free();
  streamtest::Log().clear();
  return 0;
}
