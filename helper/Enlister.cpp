// Program Enlister: a setup runs it as
//   Enlister install <ini file> | Enlister uninstall <ini file> | Enlister unreg <xml file>
// It exits with 0 when the run completed or had nothing to do, 1 when a failure ended it.
#include <string>
#include <vector>

#include "EnlisterMain.h"
#include "controls/Host.h"

int main(int argc, char** argv) {
  // There is no display: the window lives on the headless host, whose clock the message loop
  // moves on to the starter timer.
  vcl::HeadlessHost();
  std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
  return enlister::RunEnlister(params);
}
