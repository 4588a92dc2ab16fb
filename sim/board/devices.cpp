/*
 * Turns a compact table of parts into full device descriptions, with each flash or EEPROM block
 * listed by address, size and number. A row goes through make_device(), which has flash_banks()
 * lay out the flash and then appends the EEPROM, if the part has one, as a bank of its own. The
 * list is built once, on first use, and handed out by reference from then on. The remaining
 * functions search it: for a device by name, or within a bank for a block by address or number.
 * The block searches rely on the order in which the blocks are laid out here.
 */
#include "sim/board/devices.h"

#include <strings.h>

#include <algorithm>

namespace sim {
namespace {

constexpr uint32_t KiB = 1024;

// What the parts of a family share. The variant selects the kind of controller, and here also the
// sector sizes, how a second bank is numbered and what an erased byte reads as.
struct Family {
  const char* name = "";
  Core core = Core::m3;
  int variant = 0;
  uint32_t registers = 0;
};

constexpr Family kF0{"F0", Core::m0, 1, 0x40022000};
constexpr Family kF1{"F1", Core::m3, 1, 0x40022000};
constexpr Family kF2{"F2", Core::m3, 2, 0x40023C00};
constexpr Family kF3{"F3", Core::m4, 1, 0x40022000};
constexpr Family kF4{"F4", Core::m4, 2, 0x40023C00};
constexpr Family kF7{"F7", Core::m7, 2, 0x40023C00};
constexpr Family kL0{"L0", Core::m0, 4, 0x40022000};
constexpr Family kL1{"L1", Core::m3, 4, 0x40023C00};
constexpr Family kL4{"L4", Core::m4, 3, 0x40022000};
constexpr Family kG4{"G4", Core::m4, 3, 0x40022000};
constexpr Family kH7{"H7", Core::m7, 5, 0x52002000};

// Zero can mark the absence of a second bank because no bank starts at that address.
constexpr uint32_t kOneBank = 0;
constexpr const char* kFactory = "";

// One part in one configuration. A part whose option bits change its block layout has a row for
// each layout, with the same part name and id but a different option.
struct Row {
  const char* part = "";
  Family family;
  uint32_t id = 0;
  uint32_t flash_kib = 0;
  uint32_t ram_kib = 0;
  // The size of every block, except in variant 2, where it is the size of the four small sectors
  // and the larger ones are derived from it.
  uint32_t first_block_bytes = 0;
  // Where the second bank starts. It may follow the first directly or leave a gap, and flash_kib
  // covers both banks together.
  uint32_t second_bank = kOneBank;
  const char* option = kFactory;
  uint32_t eeprom_bytes = 0;
  // Most parts with EEPROM use this base. The STM32L071C8 starts at 0x08080C00 instead, and with
  // its 3072 bytes ends at 0x08081800, just where its larger relatives with 6144 bytes end.
  uint32_t eeprom_base = 0x08080000;
};

// Fields left out at the end of a row take the defaults of Row: one bank, no option and no EEPROM.
// A new row needs a flash size that ends on a block edge, and a name and option that together are
// unique, since find_device() returns the first exact match.
constexpr Row kRows[] = {
    {"STM32F051C4", kF0, 0x440, 16, 8, 1 * KiB},
    {"STM32F051C6", kF0, 0x440, 32, 8, 1 * KiB},
    {"STM32F030C8", kF0, 0x440, 64, 8, 1 * KiB},
    {"STM32F091CB", kF0, 0x442, 128, 32, 2 * KiB},
    {"STM32F030CC", kF0, 0x442, 256, 32, 2 * KiB},
    {"STM32F030F4", kF0, 0x444, 16, 4, 1 * KiB},
    {"STM32F030C6", kF0, 0x444, 32, 4, 1 * KiB},
    {"STM32F042C4", kF0, 0x445, 16, 6, 1 * KiB},
    {"STM32F042C6", kF0, 0x445, 32, 6, 1 * KiB},
    {"STM32F071C8", kF0, 0x448, 64, 16, 2 * KiB},
    {"STM32F070CB", kF0, 0x448, 128, 16, 2 * KiB},

    {"STM32F101C8", kF1, 0x410, 64, 10, 1 * KiB},
    {"STM32F101CB", kF1, 0x410, 128, 16, 1 * KiB},
    {"STM32F101C4", kF1, 0x412, 16, 4, 1 * KiB},
    {"STM32F101C6", kF1, 0x412, 32, 6, 1 * KiB},
    {"STM32F101RC", kF1, 0x414, 256, 32, 2 * KiB},
    {"STM32F101RD", kF1, 0x414, 384, 48, 2 * KiB},
    {"STM32F101RE", kF1, 0x414, 512, 48, 2 * KiB},
    {"STM32F105R8", kF1, 0x418, 64, 64, 2 * KiB},
    {"STM32F105RB", kF1, 0x418, 128, 64, 2 * KiB},
    {"STM32F105RC", kF1, 0x418, 256, 64, 2 * KiB},
    {"STM32F100C4", kF1, 0x420, 16, 4, 1 * KiB},
    {"STM32F100C6", kF1, 0x420, 32, 4, 1 * KiB},
    {"STM32F100C8", kF1, 0x420, 64, 8, 1 * KiB},
    {"STM32F100CB", kF1, 0x420, 128, 8, 1 * KiB},
    {"STM32F100RC", kF1, 0x428, 256, 24, 2 * KiB},
    {"STM32F100RD", kF1, 0x428, 384, 32, 2 * KiB},
    {"STM32F100RE", kF1, 0x428, 512, 32, 2 * KiB},
    {"STM32F101RF", kF1, 0x430, 768, 80, 2 * KiB, 0x08080000},
    {"STM32F101RG", kF1, 0x430, 1024, 80, 2 * KiB, 0x08080000},

    {"STM32F205RB", kF2, 0x411, 128, 48, 16 * KiB},
    {"STM32F205RC", kF2, 0x411, 256, 80, 16 * KiB},
    {"STM32F205RE", kF2, 0x411, 512, 128, 16 * KiB},
    {"STM32F205RF", kF2, 0x411, 768, 128, 16 * KiB},
    {"STM32F205RG", kF2, 0x411, 1024, 128, 16 * KiB},

    {"STM32F302CB", kF3, 0x422, 128, 32, 2 * KiB},
    {"STM32F302CC", kF3, 0x422, 256, 40, 2 * KiB},
    {"STM32F373C8", kF3, 0x432, 64, 16, 2 * KiB},
    {"STM32F373CB", kF3, 0x432, 128, 24, 2 * KiB},
    {"STM32F373CC", kF3, 0x432, 256, 32, 2 * KiB},
    {"STM32F334C4", kF3, 0x438, 16, 12, 2 * KiB},
    {"STM32F303C6", kF3, 0x438, 32, 12, 2 * KiB},
    {"STM32F303C8", kF3, 0x438, 64, 12, 2 * KiB},
    {"STM32F301C6", kF3, 0x439, 32, 16, 2 * KiB},
    {"STM32F301C8", kF3, 0x439, 64, 16, 2 * KiB},
    {"STM32F302RD", kF3, 0x446, 384, 64, 2 * KiB},
    {"STM32F302RE", kF3, 0x446, 512, 64, 2 * KiB},

    {"STM32F405OE", kF4, 0x413, 512, 128, 16 * KiB},
    {"STM32F405OG", kF4, 0x413, 1024, 128, 16 * KiB},
    {"STM32F407VG", kF4, 0x413, 1024, 128, 16 * KiB},
    {"STM32F429BE", kF4, 0x419, 512, 192, 16 * KiB},
    {"STM32F427AG", kF4, 0x419, 1024, 192, 16 * KiB},
    {"STM32F427AG", kF4, 0x419, 1024, 192, 16 * KiB, 0x08080000, "DB1M=1"},
    {"STM32F427AI", kF4, 0x419, 2048, 192, 16 * KiB, 0x08100000},
    {"STM32F446MC", kF4, 0x421, 256, 128, 16 * KiB},
    {"STM32F446ME", kF4, 0x421, 512, 128, 16 * KiB},
    {"STM32F401CB", kF4, 0x423, 128, 64, 16 * KiB},
    {"STM32F401CC", kF4, 0x423, 256, 64, 16 * KiB},
    {"STM32F411CC", kF4, 0x431, 256, 128, 16 * KiB},
    {"STM32F411CE", kF4, 0x431, 512, 128, 16 * KiB},
    {"STM32F401CD", kF4, 0x433, 384, 96, 16 * KiB},
    {"STM32F401CE", kF4, 0x433, 512, 96, 16 * KiB},
    {"STM32F469AE", kF4, 0x434, 512, 320, 16 * KiB},
    {"STM32F469AG", kF4, 0x434, 1024, 320, 16 * KiB},
    {"STM32F469AG", kF4, 0x434, 1024, 320, 16 * KiB, 0x08080000, "DB1M=1"},
    {"STM32F469AI", kF4, 0x434, 2048, 320, 16 * KiB, 0x08100000},
    {"STM32F412CE", kF4, 0x441, 512, 256, 16 * KiB},
    {"STM32F412CG", kF4, 0x441, 1024, 256, 16 * KiB},
    {"STM32F410C8", kF4, 0x458, 64, 32, 16 * KiB},
    {"STM32F410CB", kF4, 0x458, 128, 32, 16 * KiB},
    {"STM32F413CG", kF4, 0x463, 1024, 320, 16 * KiB},
    {"STM32F413CH", kF4, 0x463, 1536, 320, 16 * KiB},

    {"STM32F750N8", kF7, 0x449, 64, 320, 32 * KiB},
    {"STM32F745IE", kF7, 0x449, 512, 320, 32 * KiB},
    {"STM32F745IG", kF7, 0x449, 1024, 320, 32 * KiB},
    {"STM32F765BG", kF7, 0x451, 1024, 512, 32 * KiB},
    {"STM32F765BG", kF7, 0x451, 1024, 512, 16 * KiB, 0x08080000, "nDBANK=0"},
    {"STM32F765BI", kF7, 0x451, 2048, 512, 32 * KiB},
    {"STM32F765BI", kF7, 0x451, 2048, 512, 16 * KiB, 0x08100000, "nDBANK=0"},
    {"STM32F730I8", kF7, 0x452, 64, 256, 16 * KiB},
    {"STM32F722IC", kF7, 0x452, 256, 256, 16 * KiB},
    {"STM32F722IE", kF7, 0x452, 512, 256, 16 * KiB},

    {"STM32L051C6", kL0, 0x417, 32, 8, 128, kOneBank, kFactory, 2048},
    {"STM32L051C8", kL0, 0x417, 64, 8, 128, kOneBank, kFactory, 2048},
    {"STM32L031C4", kL0, 0x425, 16, 8, 128, kOneBank, kFactory, 1024},
    {"STM32L031C6", kL0, 0x425, 32, 8, 128, kOneBank, kFactory, 1024},
    {"STM32L071C8", kL0, 0x447, 64, 20, 128, kOneBank, kFactory, 3072, 0x08080C00},
    {"STM32L071CB", kL0, 0x447, 128, 20, 128, 0x08010000, kFactory, 6144},
    {"STM32L071CZ", kL0, 0x447, 192, 20, 128, 0x08018000, kFactory, 6144},
    {"STM32L011D3", kL0, 0x457, 8, 2, 128, kOneBank, kFactory, 512},
    {"STM32L011D4", kL0, 0x457, 16, 2, 128, kOneBank, kFactory, 512},

    {"STM32L100C6", kL1, 0x416, 32, 4, 256, kOneBank, kFactory, 4096},
    {"STM32L100R8", kL1, 0x416, 64, 8, 256, kOneBank, kFactory, 4096},
    {"STM32L100RB", kL1, 0x416, 128, 10, 256, kOneBank, kFactory, 4096},
    {"STM32L100RC", kL1, 0x427, 256, 16, 256, kOneBank, kFactory, 8192},
    {"STM32L100C6-A", kL1, 0x429, 32, 4, 256, kOneBank, kFactory, 4096},
    {"STM32L100R8-A", kL1, 0x429, 64, 8, 256, kOneBank, kFactory, 4096},
    {"STM32L100RB-A", kL1, 0x429, 128, 10, 256, kOneBank, kFactory, 4096},
    {"STM32L151QC", kL1, 0x436, 256, 32, 256, kOneBank, kFactory, 8192},
    {"STM32L151QD", kL1, 0x436, 384, 48, 256, 0x08030000, kFactory, 12288},
    {"STM32L151VD-X", kL1, 0x437, 384, 48, 256, 0x08030000, kFactory, 16384},
    {"STM32L151QE", kL1, 0x437, 512, 80, 256, 0x08040000, kFactory, 16384},

    {"STM32L475RC", kL4, 0x415, 256, 96, 2 * KiB, 0x08020000},
    {"STM32L475RC", kL4, 0x415, 256, 96, 2 * KiB, kOneBank, "DUALBANK=0"},
    {"STM32L471QE", kL4, 0x415, 512, 96, 2 * KiB, 0x08040000},
    {"STM32L471QE", kL4, 0x415, 512, 96, 2 * KiB, kOneBank, "DUALBANK=0"},
    {"STM32L471QG", kL4, 0x415, 1024, 96, 2 * KiB, 0x08080000},
    {"STM32L431CB", kL4, 0x435, 128, 64, 2 * KiB},
    {"STM32L431CC", kL4, 0x435, 256, 64, 2 * KiB},
    {"STM32L496AE", kL4, 0x461, 512, 320, 2 * KiB, 0x08040000},
    {"STM32L496AE", kL4, 0x461, 512, 320, 2 * KiB, kOneBank, "DUALBANK=0"},
    {"STM32L496AG", kL4, 0x461, 1024, 320, 2 * KiB, 0x08080000},
    {"STM32L451CC", kL4, 0x462, 256, 160, 2 * KiB},
    {"STM32L451CE", kL4, 0x462, 512, 160, 2 * KiB},
    {"STM32L412C8", kL4, 0x464, 64, 40, 2 * KiB},
    {"STM32L412CB", kL4, 0x464, 128, 40, 2 * KiB},
    {"STM32L4R5AG", kL4, 0x470, 1024, 640, 4 * KiB, 0x08080000},
    {"STM32L4R5AG", kL4, 0x470, 1024, 640, 8 * KiB, kOneBank, "DB1M=0"},
    {"STM32L4R5AI", kL4, 0x470, 2048, 640, 4 * KiB, 0x08100000},
    {"STM32L4R5AI", kL4, 0x470, 2048, 640, 8 * KiB, kOneBank, "DBANK=0"},
    {"STM32L4P5AE", kL4, 0x471, 512, 320, 4 * KiB, 0x08040000},
    {"STM32L4P5AE", kL4, 0x471, 512, 320, 8 * KiB, kOneBank, "DB1M=0"},
    {"STM32L4P5AG", kL4, 0x471, 1024, 320, 4 * KiB, 0x08080000},
    {"STM32L4P5AG", kL4, 0x471, 1024, 320, 8 * KiB, kOneBank, "DBANK=0"},

    {"STM32G431C6", kG4, 0x468, 32, 16, 2 * KiB},
    {"STM32G431C8", kG4, 0x468, 64, 16, 2 * KiB},
    {"STM32G431CB", kG4, 0x468, 128, 16, 2 * KiB},
    {"STM32G473CB", kG4, 0x469, 128, 80, 2 * KiB, 0x08040000},
    {"STM32G473CB", kG4, 0x469, 128, 80, 4 * KiB, kOneBank, "DBANK=0"},
    {"STM32G471CC", kG4, 0x469, 256, 80, 2 * KiB, 0x08040000},
    {"STM32G471CC", kG4, 0x469, 256, 80, 4 * KiB, kOneBank, "DBANK=0"},
    {"STM32G471CE", kG4, 0x469, 512, 80, 2 * KiB, 0x08040000},
    {"STM32G471CE", kG4, 0x469, 512, 80, 4 * KiB, kOneBank, "DBANK=0"},
    {"STM32G491CC", kG4, 0x479, 256, 80, 2 * KiB},
    {"STM32G491CE", kG4, 0x479, 512, 80, 2 * KiB},

    {"STM32H750IB", kH7, 0x450, 128, 128, 128 * KiB},
    {"STM32H742AG", kH7, 0x450, 1024, 128, 128 * KiB, 0x08100000},
    {"STM32H742AI", kH7, 0x450, 2048, 128, 128 * KiB, 0x08100000},
    {"STM32H7B0AB", kH7, 0x480, 128, 128, 8 * KiB},
    {"STM32H7A3AG", kH7, 0x480, 1024, 128, 8 * KiB, 0x08100000},
    {"STM32H7A3AI", kH7, 0x480, 2048, 128, 8 * KiB, 0x08100000},
    {"STM32H730AB", kH7, 0x483, 128, 128, 128 * KiB},
    {"STM32H723VE", kH7, 0x483, 512, 128, 128 * KiB},
    {"STM32H723VG", kH7, 0x483, 1024, 128, 128 * KiB},
};

// Variant 2 has four small sectors, one as large as those together, and then sectors of twice that size.
uint32_t block_size(const Row& row, int position) {
  // With first blocks of 16 KiB the sizes run 16, 16, 16, 16, 64, 128, 128 and so on. The position
  // counts from the start of a bank, so a second bank begins with small sectors again.
  if (row.family.variant != 2 || position < 4) return row.first_block_bytes;
  return row.first_block_bytes * (position == 4 ? 4 : 8);
}

// Appends blocks until the range is covered. A block is added whenever its start lies inside the
// range, so a size that ended in mid-block would be exceeded. For 384 KiB with first blocks of 16
// KiB this makes seven: four of 16, one of 64 and two of 128.
void add_blocks(DeviceBank& bank, const Row& row, uint32_t base, uint32_t bytes, int first_number) {
  uint32_t address = base;
  for (int position = 0; address < base + bytes; ++position) {
    bank.blocks.push_back({address, block_size(row, position), first_number + position});
    address += bank.blocks.back().size;
  }
}

// Serves flash and EEPROM alike. EEPROM is cut into blocks of the flash block size, so 2048 bytes
// with blocks of 128 give 16 of them, numbered from 0.
DeviceBank make_bank(const Row& row, uint32_t base, uint32_t bytes, uint32_t register_offset = 0) {
  DeviceBank bank{.base = base, .registers = row.family.registers + register_offset};
  add_blocks(bank, row, base, bytes, 0);
  return bank;
}

std::vector<DeviceBank> flash_banks(const Row& row) {
  const uint32_t total = row.flash_kib * KiB;
  if (row.second_bank == kOneBank) return {make_bank(row, kFlashBase, total)};

  // In variant 1 the first bank is filled up to the start of the second: 768 KiB with a second
  // bank at 0x08080000 splits into 512 and 256. The others split evenly, so 1024 KiB with a second
  // bank at 0x08100000 leaves a gap of 512 KiB after the first half.
  const uint32_t first = row.family.variant == 1 ? row.second_bank - kFlashBase : total / 2;
  const uint32_t second = total - first;
  DeviceBank bank = make_bank(row, kFlashBase, first);
  // Variants 1 and 5 have a set of registers for each bank, so they get two DeviceBanks. The
  // others have one set in charge of all blocks, so both halves go into one DeviceBank and are
  // told apart by block number.
  switch (row.family.variant) {
    case 1: return {bank, make_bank(row, row.second_bank, second, 0x40)};
    case 5: return {bank, make_bank(row, row.second_bank, second, 0x100)};
    // Numbers restart at 16 whatever the size of the first half: 2048 KiB gives sectors 0 to 11
    // and 16 to 27, and 12 to 15 do not exist.
    case 2: add_blocks(bank, row, row.second_bank, second, 16); break;
    // For 256 KiB in pages of 2 KiB, the halves are pages 0 to 63 and 256 to 319.
    case 3: add_blocks(bank, row, row.second_bank, second, 256); break;
    // Numbering simply continues: 192 KiB in pages of 256 bytes are pages 0 to 767, and the second
    // half starts at 768.
    default: add_blocks(bank, row, row.second_bank, second, static_cast<int>(bank.blocks.size()));
  }
  return {bank};
}

Device make_device(const Row& row) {
  // Variant 4 erases to zero, which also makes its programming set bits where the others clear
  // them.
  Device device{.name = row.part,
                .family = row.family.name,
                .option = row.option,
                .id = row.id,
                .core = row.family.core,
                .variant = row.family.variant,
                .erased_value = static_cast<uint8_t>(row.family.variant == 4 ? 0x00 : 0xFF),
                .flash_bytes = row.flash_kib * KiB,
                .ram_bytes = row.ram_kib * KiB,
                .banks = flash_banks(row)};
  // The option becomes part of the name, as in "STM32F427AG:DB1M=1", so a configuration can be
  // asked for directly.
  if (!device.option.empty()) device.name += ":" + device.option;
  if (row.eeprom_bytes != 0) {
    // Goes after the flash, because the bus takes the register base from the first bank. The
    // EEPROM carries the same register address as the flash, and is not included in flash_bytes.
    device.banks.push_back(make_bank(row, row.eeprom_base, row.eeprom_bytes));
    device.banks.back().eeprom = true;
  }
  return device;
}

}  // namespace

// Finds the first block that starts after the address and steps back by one, which needs blocks in
// rising address order. For 0x08011000 with sectors at 0x08010000 and 0x08020000, it steps back to
// the first of these, and the offset 0x1000 is inside its 64 KiB. An address in a gap or past the
// end fails that last check and gives null.
const DeviceBlock* DeviceBank::blockAt(uint32_t address) const {
  const auto after = std::ranges::upper_bound(blocks, address, {}, &DeviceBlock::address);
  if (after == blocks.begin()) return nullptr;
  const DeviceBlock& block = after[-1];
  return address - block.address < block.size ? &block : nullptr;
}

// Numbers may have gaps, so they cannot serve as an index into blocks. A number in a gap gives
// null.
const DeviceBlock* DeviceBank::blockNumbered(int number) const {
  const auto found = std::ranges::find(blocks, number, &DeviceBlock::number);
  return found == blocks.end() ? nullptr : &*found;
}

std::span<const Device> all_devices() {
  // Never changed or destroyed before the program ends, so pointers and references to a Device
  // stay valid for as long as a chip uses them.
  static const std::vector<Device> devices = [] {
    std::vector<Device> made;
    for (const Row& row : kRows) made.push_back(make_device(row));
    return made;
  }();
  return devices;
}

// Accepts a full name in any case, or a beginning that fits just one part without an option.
// "STM32F407" finds the STM32F407VG, but "STM32F427A" fits two parts and gives null.
const Device* find_device(std::string_view name) {
  std::vector<const Device*> candidates;
  for (const Device& device : all_devices()) {
    // An empty name would count as the beginning of every device, so it is skipped and finds
    // nothing.
    if (name.empty() || strncasecmp(device.name.c_str(), name.data(), name.size()) != 0) continue;
    // An exact match wins even if longer names begin the same way, as "STM32L100C6" does for
    // "STM32L100C6-A".
    if (device.name.size() == name.size()) return &device;
    // Configurations with an option are left out, so they do not make their part ambiguous. They
    // have to be named in full.
    if (device.option.empty()) candidates.push_back(&device);
  }
  return candidates.size() == 1 ? candidates.front() : nullptr;
}

}  // namespace sim
