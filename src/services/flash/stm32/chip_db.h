// The chip database: an attribute file that says which controller and which blocks a detected device has. The shipped
// file, config/flash/flash_chips_stm32.odb, explains the keys.
#pragma once

#include <cstdint>
#include <memory>

class AttributeDatabase;
class AttributeNode;

// Reads `file_name` from each directory that has it into one database. Later files override earlier ones.
std::unique_ptr<AttributeDatabase> load_chip_db(const char* file_name, const char* userdir, const char* sitedir,
                                                const char* sitedefaultdir);

// Sends the host the regions of a chip entry's geometry, if it has one. Sets *geometry_selected with the first region,
// and clears it, with a warning, at a run that starts before the end of the previous one.
void apply_geometry(AttributeNode& chip, uint64_t bi, bool* geometry_selected, int32_t default_page_bytes);
