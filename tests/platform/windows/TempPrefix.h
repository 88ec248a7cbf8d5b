// A throw-away Wine prefix for one test: WINEPREFIX points at it while the object lives.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// The constructor saves WINEPREFIX, makes a unique directory holding drive_c and points WINEPREFIX
// at it. The destructor restores the variable and deletes the tree. Copying is deleted, since two
// copies would delete and restore twice.
class TTempPrefix {
public:
  TTempPrefix() {
    const char* old = getenv("WINEPREFIX");
    FHadOld = old != nullptr;
    if (old) FOld = old;
    std::string tmpl = (std::filesystem::temp_directory_path() / "gvprefix-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the buffer itself, which is why the string's writable
    // data is passed.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary prefix");
    FRoot = tmpl;
    std::filesystem::create_directories(FRoot + "/drive_c");
    setenv("WINEPREFIX", FRoot.c_str(), 1);
  }
  ~TTempPrefix() {
    if (FHadOld) setenv("WINEPREFIX", FOld.c_str(), 1);
    else unsetenv("WINEPREFIX");
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(FRoot, ec);
  }
  TTempPrefix(const TTempPrefix&) = delete;
  TTempPrefix& operator=(const TTempPrefix&) = delete;

  const std::string& Root() const { return FRoot; }
  std::string Path(const std::string& Rel) const { return FRoot + "/" + Rel; }
  void Write(const std::string& Rel, const std::string& Text) const {
    // Parent directories are created first. The binary stream writes Text byte for byte, replacing
    // any earlier file.
    std::filesystem::create_directories(std::filesystem::path(Path(Rel)).parent_path());
    std::ofstream(Path(Rel), std::ios::binary) << Text;
  }
  std::string Read(const std::string& Rel) const {
    // A missing file gives an empty string, since nothing can be read from the stream.
    std::ifstream in(Path(Rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& Rel) const { return std::filesystem::exists(Path(Rel)); }
  // An executable shell script.
  void Script(const std::string& Rel, const std::string& Body) const {
    Write(Rel, "#!/bin/sh\n" + Body);
    // owner_all replaces all permission bits: read, write and execute for the owner only.
    std::filesystem::permissions(Path(Rel), std::filesystem::perms::owner_all);
  }

private:
  std::string FRoot, FOld;
  bool FHadOld = false;
};
