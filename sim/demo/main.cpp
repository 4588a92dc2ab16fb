// Flashes a raw image into a simulated board through the real DLL, as a debugger would.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/dll_link.h"
#include "sim/rig/crc32.h"
#include "sim/rig/rig.h"
#include "sim/rig/user_directory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs a whole flashing session against a simulated chip and reports the result as text and an
// exit code. run() finds the part, loads or generates an image, and sets up the link and the rig;
// flash() then has the library identify the chip, cuts the image into one Piece per block, and
// erases, programs and verifies them in three passes. Failures travel upwards as false from
// complain(), which has already printed the reason, so callers only pass them on.
constexpr size_t kGeneratedImageBytes = 100'000;

struct Options {
  std::string chip = "STM32F407";
  std::string image;
};

// One block's share of the image, filled up with the erased value.
struct Piece {
  // Both numbers are the host's: the bank for Rig::select(), and the block counted within that
  // bank.
  size_t bank = 0;
  int32_t block = 0;
  Bytes data;
};

// Returns false, for the caller to pass on.
bool complain(const std::string& text) {
  // Pending progress output goes out first, so that the error appears after the step it belongs
  // to.
  std::fflush(stdout);
  std::fprintf(stderr, "demo: %s\n", text.c_str());
  return false;
}

// Gives nothing on bad usage. A --chip without a value falls through to the test for a leading
// dash and is refused there, as is a second image. An empty argument is refused because an empty
// path stands for the generated image.
std::optional<Options> parse_options(std::span<char*> arguments) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--chip" && i + 1 < arguments.size()) {
      options.chip = arguments[++i];
    } else if (argument.empty() || argument.starts_with('-') || !options.image.empty()) {
      return std::nullopt;
    } else {
      options.image = argument;
    }
  }
  return options;
}

std::string known_parts() {
  constexpr size_t kWidth = 100;
  std::string list;
  std::string_view family;
  size_t line_start = 0;
  for (const sim::Device& device : sim::all_devices()) {
    // A new line begins with each family, or when the next name would take the line past the
    // width. Since the list opens with a line break, it can follow straight after a message.
    if (device.family != family || list.size() - line_start + device.name.size() > kWidth) {
      line_start = list.size();
      list += "\n ";
    }
    family = device.family;
    list.append(" ").append(device.name);
  }
  return list;
}

// The flash that lies in one piece from its base.
size_t capacity(const sim::Device& device) {
  uint32_t end = sim::kFlashBase;
  for (const sim::DeviceBank& bank : device.banks) {
    for (const sim::DeviceBlock& block : bank.blocks) {
      if (!bank.eeprom && block.address == end) end += block.size;
    }
  }
  return end - sim::kFlashBase;
}

bool load_image(const std::string& path, const sim::Device& device, Bytes& image) {
  const size_t limit = capacity(device);
  if (path.empty()) {
    image.resize(std::min(kGeneratedImageBytes, limit));
    // The generator has its default seed, so each run gets the same image.
    std::ranges::generate(image, std::mt19937());
    return true;
  }

  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  // Room for one byte too many reveals a file that does not fit: with a limit of 65536, a larger
  // file yields 65537 bytes and fails the last test, without being read to its end.
  image.resize(limit + 1);
  if (file) image.resize(std::fread(image.data(), 1, image.size(), file.get()));
  if (!file || std::ferror(file.get())) return complain("cannot read " + path + ": " + std::strerror(errno));
  if (image.empty()) return complain(path + " is empty");
  return image.size() <= limit ||
         complain(path + " is larger than the " + std::to_string(limit) + " bytes that the " + device.name + " holds");
}

// Cuts the image along the blocks that the library has described to the host.
std::vector<Piece> cut_into_blocks(const sim::Rig& rig, std::span<const uint8_t> image) {
  std::vector<Piece> pieces;
  for (const sim::HostBank& bank : rig.host.banks) {
    for (int32_t number = 0; number < bank.blockCount(); ++number) {
      const sim::HostBlock block = bank.block(number);
      // Blocks that start past the end of the image are skipped. As load_image() keeps the image
      // within capacity(), this also leaves out whatever lies beyond a gap in the flash.
      const uint64_t offset = block.address - sim::kFlashBase;
      if (!block.valid || offset >= image.size()) continue;
      // A block is programmed and checked as a whole, so the tail needs a known value. An image of
      // 100000 bytes with a 64 KB block at offset 65536 puts 34464 bytes there, followed by 31072
      // erased ones.
      Bytes data(block.size, rig.board.device().erased_value);
      std::copy_n(image.begin() + offset, std::min<size_t>(block.size, image.size() - offset), data.begin());
      pieces.push_back({static_cast<size_t>(bank.number), number, std::move(data)});
    }
  }
  return pieces;
}

// Shows and forgets what the driver has printed.
void show_messages(sim::Host& host) {
  std::fputs(host.printedText().c_str(), stdout);
  host.printed.clear();
}

// On a terminal the line grows; elsewhere only its last state is written.
void show_progress(const char* step, size_t done, size_t total) {
  constexpr size_t kWidth = 32;
  const bool live = isatty(STDOUT_FILENO) != 0;
  if (!live && done < total) return;
  // Multiplying before dividing keeps the fraction: 3 of 12 blocks give 32 * 3 / 12 = 8 marks and
  // 24 dots. The total is never 0, since the one caller is inside a loop over the pieces.
  const std::string bar = std::string(kWidth * done / total, '#').append(kWidth - kWidth * done / total, '.');
  std::printf("%s%-8s[%s] %zu/%zu blocks%s", live ? "\r" : "", step, bar.c_str(), done, total,
              done < total ? "" : "\n");
  std::fflush(stdout);
}

// Runs one step over the pieces and stops at the first failure, so a later step never meets a
// half-finished earlier one.
bool for_each_block(sim::Rig& rig, const std::vector<Piece>& pieces, const char* step,
                    const std::function<sim::Outcome(const Piece&)>& work) {
  size_t done = 0;
  for (const Piece& piece : pieces) {
    // The work names a block only by its number within a bank, so its bank has to be selected
    // first.
    rig.select(piece.bank);
    const sim::Outcome outcome = work(piece);
    rig.host.transcript.clear();
    // Shown before the outcome is tested, so that what the driver said about a failure comes ahead
    // of the error.
    show_messages(rig.host);
    if (outcome.id != 0) {
      // The inner parentheses make a std::string first; two plain character pointers could not be
      // added.
      return complain(step + (" of block " + std::to_string(piece.block)) +
                      " failed: " + outcome.str.value_or("no reply"));
    }
    show_progress(step, ++done, pieces.size());
  }
  return true;
}

sim::Outcome verify(sim::Rig& rig, const Piece& piece) {
  const sim::Result<uint64_t> crc = rig.crc(piece.block);
  if (crc.id != 0) return {crc.id, crc.str};
  // The checksum covers the filled-up tail too, so a last block that was not properly erased
  // behind the image also fails.
  return crc.value == sim::crc32(piece.data) ? sim::Outcome{} : sim::Outcome{-1, "the checksum differs"};
}

// Identification has to come first, because cut_into_blocks() works from the banks that the host
// learns of through it. The three passes are joined so that a failed one prevents the next.
bool flash(sim::Rig& rig, const Bytes& image) {
  const bool identified = rig.identify();
  show_messages(rig.host);
  if (!identified) return complain("the library did not identify the chip");

  const std::vector<Piece> pieces = cut_into_blocks(rig, image);
  if (!for_each_block(rig, pieces, "erase", [&](const Piece& piece) { return rig.erase(piece.block); }) ||
      !for_each_block(rig, pieces, "program",
                      [&](const Piece& piece) { return rig.program(piece.block, piece.data); }) ||
      !for_each_block(rig, pieces, "verify", [&](const Piece& piece) { return verify(rig, piece); })) {
    return false;
  }

  // Compares the board's own memory with the image, a check that does not depend on the checksums
  // the library returned.
  const std::span written = std::span(rig.board.contents()).first(image.size());
  if (!std::ranges::equal(written, image)) return complain("the board's flash differs from the image");
  std::printf("CRC-32 0x%08X\n", sim::crc32(written));
  return true;
}

bool run(const Options& options) {
  const sim::Device* device = sim::find_device(options.chip);
  if (!device)
    return complain("\"" + options.chip +
                    "\" is not one of these parts, nor the beginning of just one:" + known_parts());
  Bytes image;
  if (!load_image(options.image, *device, image)) return false;
  std::printf("Flashing %s (%zu bytes) into a simulated %s\n",
              options.image.empty() ? "a generated image" : options.image.c_str(), image.size(), device->name.c_str());

  // Declared ahead of the link and the rig, so it is destroyed after them and the directory object
  // outlasts both.
  const sim::UserDirectory user_directory(sim::entry_to_name(*device));
  sim::DllLink link;
  sim::Rig rig(link, *device);
  rig.host.settings.user_dir = user_directory.path();
  rig.board.fill(1);  // What an earlier program has left.

  // A link that failed at the start skips the flashing. The failure is looked at again afterwards,
  // so one that arises on the way turns the result to false even if flash() succeeded.
  const bool flashed = link.failure().empty() && flash(rig, image);
  return link.failure().empty() ? flashed : complain(link.failure());
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse_options({argv + 1, argv + argc});
  if (!options) {
    std::fputs("usage: ./run demo [--chip PART] [IMAGE.bin]\n", stderr);
    return 2;
  }
  // The exit code is 0 for success, 1 for a failed run and 2 for wrong usage.
  return run(*options) ? 0 : 1;
}
