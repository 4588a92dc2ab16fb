// Recognising files by their first bytes. These look at the stream's next bytes and restore its position.
#pragma once

#include <cstdio>

enum ArchiveKind : int {
  kArchiveUnknown = 0,  // Begins like an archive, but is none of the known kinds.
  kNotAnArchive = 1,
  kArchiveCommon = 2,   // "!<arch>"
  kArchiveAiaff = 3,    // "<aiaff>"
  kArchiveElf = 4,      // "!<elfa>"
  kArchive64 = 5,       // "!<arch64>"
  kArchiveDamaged = 6,  // Its line ends were converted to CR LF.
};

// A damaged archive is also reported as an error, under `name`, which may be null. A null stream is not an archive.
ArchiveKind gen_archivekind(std::FILE* stream, const char* name);

// True for the ELF magic number; false for a null stream.
bool gen_iself(std::FILE* stream);
