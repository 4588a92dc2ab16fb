#include "services/flash/stm32/chip_db.h"

#include "services/flash/driver_callbacks.h"
#include "services/flash/stm32/arch_info.h"
#include "services/flash/stm32/controllers.h"
#include "services/flash/stm32/driver.h"
#include "shared/genout/genout.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/attributes/attribute_database.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr char kChipFile[] = "flash\\flash_chips_stm32.odb";
constexpr int32_t kDefaultBankBase = 0x08000000;
constexpr int32_t kMissing = -1;

// Loaded once and kept to the end of the process.
constinit AttributeDatabase* chip_db = nullptr;

// Sends runs of blocks to the host, numbering regions and blocks as it goes. All values wrap at 32 bits.
class RegionWriter {
 public:
  explicit RegionWriter(uint64_t bi) : bi_(bi) {}

  uint32_t offset() const { return offset_; }

  void add(uint32_t count, uint32_t size, bool valid, int32_t page_bytes) {
    set_ebr(bi_, index_++, offset_, first_block_, count, size, valid, page_bytes);
    offset_ += count * size;
    first_block_ += count;
  }

 private:
  uint64_t bi_ = 0;
  int32_t index_ = 0;
  uint32_t offset_ = 0;
  uint32_t first_block_ = 0;
};

uint32_t chips_side_by_side(uint64_t bi) {
  const int64_t chip_bits = get_chip_bits(bi);
  return chip_bits == 0 ? 1 : static_cast<uint32_t>(get_device_bits(bi) / chip_bits);
}

uint32_t block_size(AttributeNode& run) {
  const char* text = run.getStr("size", nullptr);
  if (!text) return run.requireInt32("size", kMissing);
  const uint32_t unit = gen_strstr(text, "KB") ? 1024 : gen_strstr(text, "MB") ? 1024 * 1024 : 1;
  return gen_strtoul(text, nullptr, 0) * unit;
}

// Takes the entry's controller into `info` as soon as the device id fits, and the rest when all else does too.
bool adopt_if_matching(AttributeNode& chip, STM32ArchInfo& info) {
  if (static_cast<uint16_t>(chip.requireInt32("dev_id", kMissing)) != info.dev_id) return false;
  info.variant = static_cast<uint16_t>(chip.requireInt32("variant", kMissing));
  info.reg_base = chip.requireInt32("reg_base", kMissing);

  const auto agrees = [&](const char* key, bool detected) { return chip.getBool(key, detected) == detected; };
  if (static_cast<uint32_t>(chip.getInt32("bank_base", kDefaultBankBase)) != info.bank_base ||
      !agrees("db1m", info.db1m) || !agrees("size_2m", info.size_2m) || !agrees("ndbank", info.ndbank)) {
    return false;
  }
  info.eeprom = chip.getBool("eeprom", info.eeprom);
  info.page_bytes = chip.getInt32("page_bytes", info.page_bytes);
  return true;
}

bool lacks_page_size(const STM32ArchInfo& info) {
  return info.variant == kHalfPageVariant && !info.eeprom && info.page_bytes == 0;
}

}  // namespace

std::unique_ptr<AttributeDatabase> load_chip_db(const char* file_name, const char* userdir, const char* sitedir,
                                                const char* sitedefaultdir) {
  GenBlock<ut_simple_preprocessor_hooks> hooks = make_gen_block<ut_simple_preprocessor_hooks>(1);
  ut_hooks_init(hooks.get());
  auto database = std::make_unique<AttributeDatabase>("flash chips", hooks.release(), true);

  for (const char* directory : {userdir, sitedir, sitedefaultdir}) {
    const GenString path(gen_pathcat(directory, file_name));
    if (V_access(path.get(), kAccessRead) == 0) database->read(path.get());
  }
  return database;
}

void apply_geometry(AttributeNode& chip, uint64_t bi, bool* geometry_selected, int32_t default_page_bytes) {
  const AttributeNode* geometry = chip.findChild("geometry");
  if (!geometry) return;
  const auto base = static_cast<uint32_t>(get_base_address(bi));
  const uint32_t factor = chips_side_by_side(bi);

  RegionWriter regions(bi);
  for (AttributeNode* run = geometry->firstChild(false); run; run = run->nextSibling(false)) {
    const int32_t count = run->requireInt32("count", kMissing);
    const uint32_t size = block_size(*run);
    if (run->hasAttribute("address")) {
      const uint32_t gap = run->requireInt32("address", kMissing) - base - regions.offset();
      if (static_cast<int32_t>(gap) < 0) {
        gen_warning("\"%s\": cannot process geometry entries out of order",
                    or_empty(GenString(run->getPath(true)).get()));
        *geometry_selected = false;
        return;
      }
      // Even an empty gap takes a block number, by which a database can match the controller's numbering.
      regions.add(1, gap, false, 0);
    }
    regions.add(count, size * factor, run->getBool("valid", true), run->getInt32("page_bytes", default_page_bytes));
    *geometry_selected = true;
  }
}

void stm32_find_chip(uint64_t ti, int32_t bank, bool* geometry_selected, const char* userdir, const char* sitedir,
                     const char* sitedefaultdir) {
  if (!chip_db) chip_db = load_chip_db(kChipFile, userdir, sitedir, sitedefaultdir).release();
  const uint64_t bi = get_bi(ti, bank);
  STM32ArchInfo info = load_arch_info(bi);
  const auto print = [&](bool is_error, const char* format, const char* name) {
    print_string(ti, bank, GenString(gen_asprintf(format, name)).get(), is_error, false);
  };

  const AttributeNode* chips = chip_db->findChild("stm32_chips");
  if (!chips) return print_string(ti, bank, "Warning: No chip definitions found for STM32 flash\n", true, false);

  for (AttributeNode* chip = chips->firstChild(false); chip; chip = chip->nextSibling(false)) {
    if (!adopt_if_matching(*chip, info)) continue;
    bool selected = *geometry_selected;
    apply_geometry(*chip, bi, &selected, 0);
    const char* cpu_name = chip->getStr("cpu_name", nullptr);
    if (lacks_page_size(info)) {
      print(true, "Error: Chip definition %s page_bytes invalid\n", cpu_name);
      continue;
    }
    if (cpu_name) print(false, "Detected %s Flash Module\n", cpu_name);
    store_arch_info(bi, info);
    *geometry_selected = selected;
    return;
  }
}
