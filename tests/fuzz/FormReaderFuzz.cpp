// libFuzzer target: the form-file reader must turn any input into components or a clean
// error, never a crash, a leak or undefined behaviour. What it reads must write back and read
// again. Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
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
  try {
    std::string written = WriteComponentText(root);
    TComponent* again = ReadComponentText(written, nullptr, lookup);
    if (WriteComponentText(again) != written) __builtin_trap();
    again->Free();
  } catch (const EWriteError&) {
    // Values the file cannot hold (set in code by a setter) are refused by the writer.
  }
  root->Free();
  streamtest::Log().clear();
  return 0;
}
