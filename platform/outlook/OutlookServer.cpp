#include "outlook/OutlookServer.h"

#include "rtl/SysUtils.h"

namespace gvoutlook {
namespace {
[[noreturn]] void NotYet(const char* What) { throw vcl::Exception(std::string(What) + ": not available yet"); }
}  // namespace

void RegisterOutlookServer(const TOutlookServerSettings&) { NotYet("RegisterOutlookServer"); }
void UnregisterOutlookServer() {}
void CreateStore(const std::string&, const std::string&, bool) { NotYet("CreateStore"); }
void CreateFolder(const std::string&, const std::string&, int) { NotYet("CreateFolder"); }
std::string CalendarFile(const std::string&, const std::string&) { NotYet("CalendarFile"); }
}  // namespace gvoutlook
