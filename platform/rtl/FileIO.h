// Whole-file writes that never leave a cut-short file behind.
#pragma once

#include <string>

namespace vcl {

// Replaces the file at Path (a host path) with Data. Writes a temporary file with a unique
// name in the same folder, created exclusively (a planted file or link there is never
// followed), gives it the mode of the file it replaces (a new file gets 0666 less the umask),
// flushes it to disk, renames it over Path and flushes the folder, so that the rename itself
// survives a power loss; a link at Path itself is replaced, not followed.
// Returns true once Path holds Data (Error untouched); a failed flush of the folder after the
// rename does not fail the write, though the rename may then be lost in a power loss. On any
// failure before the rename returns false with the system's reason in Error; Path is then as
// it was and the temporary file is gone.
bool TryAtomicWriteFile(const std::string& Path, const std::string& Data, std::string& Error);

// As TryAtomicWriteFile; a failure raises EFCreateError "Cannot create file \"%s\". %s".
void AtomicWriteFile(const std::string& Path, const std::string& Data);

// A host path split at its last '/': the folder that holds the file, as a path to open ("." for
// a bare name, "/" for a file in the root), and the file's name.
struct THostPath {
  std::string Folder;
  std::string Name;
};
THostPath SplitHostPath(const std::string& Path);

}  // namespace vcl
