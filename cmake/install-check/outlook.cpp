#include <cstdio>
#include <filesystem>

#include <tembrel/platform/outlook/OutlookServer.h>

// Makes a store in the folder given and registers the server on it.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  gvoutlook::CreateStore(argv[1], "Personal Folders", true);
  gvoutlook::RegisterOutlookServer({argv[1], "Outlook", ""});
  bool ok = std::filesystem::exists(gvoutlook::CalendarFile(argv[1], "Personal Folders\\Calendar"));
  gvoutlook::UnregisterOutlookServer();
  std::printf("installed Outlook server: %s\n", ok ? "store made" : "no calendar file");
  return ok ? 0 : 1;
}
