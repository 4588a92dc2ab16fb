#include "shared/indgen/file_kind.h"

#include <string>
#include <string_view>

#include "shared/fileio/file64.h"
#include "shared/genout/genout.h"

namespace {

struct Signature {
  std::string_view first_line;
  ArchiveKind kind = kNotAnArchive;
};

constexpr Signature kSignatures[] = {
    {"!<arch>", kArchiveCommon},
    {"<aiaff>", kArchiveAiaff},
    {"!<elfa>", kArchiveElf},
    {"!<arch64>", kArchive64},
};

constexpr size_t kTelltaleLength = 4;
constexpr size_t kLongestSignature = std::string_view("!<arch64>\r\n").size();

// Up to `count` of the stream's next bytes, which stay unread.
std::string peek(std::FILE* stream, size_t count) {
  if (!stream) return {};
  const int64_t position = gen_ftell64(stream);
  std::string bytes(count, '\0');
  bytes.resize(std::fread(bytes.data(), 1, count, stream));
  gen_fseek64(stream, position, SEEK_SET);
  return bytes;
}

ArchiveKind classify(std::string_view start) {
  ArchiveKind kind = kNotAnArchive;
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.first_line.substr(0, kTelltaleLength))) kind = kArchiveUnknown;
    if (!start.starts_with(signature.first_line)) continue;
    const std::string_view line_end = start.substr(signature.first_line.size());
    if (line_end.starts_with("\n")) return signature.kind;
    if (line_end.starts_with("\r\n")) return kArchiveDamaged;
  }
  return kind;
}

}  // namespace

ArchiveKind gen_archivekind(std::FILE* stream, const char* name) {
  const ArchiveKind kind = classify(peek(stream, kLongestSignature));
  if (kind == kArchiveDamaged) {
    gen_error(
        "archive file '%s' has had carriage-returns (\\r)\n"
        "\tinserted before new-lines (\\n) and is unusable.\n"
        "\tNOTE: This can be caused by some Windows archive managers, which\n"
        "\tcan corrupt binary files unless automatic CR/LF conversion is\n"
        "\texplicitly disabled.\n",
        name ? name : "<unknown>");
  }
  return kind;
}

bool gen_iself(std::FILE* stream) {
  constexpr std::string_view kElfMagic = "\177ELF";
  return peek(stream, kElfMagic.size()) == kElfMagic;
}
