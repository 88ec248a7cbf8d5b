// Whole-file writes that never leave a cut-short file behind.
#pragma once

#include <string>

namespace vcl {

// Replaces the file at Path (a host path) with Data. Writes a temporary file with a unique
// name in the same folder, created exclusively (a planted file or link there is never
// followed), gives it the mode of the file it replaces (a new file gets 0666 less the umask),
// flushes it to disk and renames it over Path; a link at Path itself is replaced, not followed.
// Returns true on success. On failure returns false with the system's reason in Error; Path is
// then as it was and the temporary file is gone.
bool TryAtomicWriteFile(const std::string& Path, const std::string& Data, std::string& Error);

// As TryAtomicWriteFile; a failure raises EFCreateError "Cannot create file \"%s\". %s".
void AtomicWriteFile(const std::string& Path, const std::string& Data);

}  // namespace vcl
