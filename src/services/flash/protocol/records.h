// The records that FlashDriver messages carry. Each starts empty and frees what it owns; codec.h moves them to and
// from the wire.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "services/flash/gadr/gadr.h"
#include "shared/owners/gen_ptr.h"

// `data` holds at least `count` elements, whatever the peer claimed.
template <typename Element>
struct FlashDriverArray {
  // A count of 0 or less gives the empty array.
  static FlashDriverArray copyOf(const Element* elements, int32_t count) {
    if (count <= 0) return {};
    FlashDriverArray copy{count, make_gen_block<Element>(count)};
    std::copy_n(elements, count, copy.data.get());
    return copy;
  }

  std::span<const Element> elements() const { return {data.get(), static_cast<size_t>(std::max(count, 0))}; }

  int32_t count = 0;
  GenBlock<Element> data;
};

using FlashDriverArray8 = FlashDriverArray<uint8_t>;
using FlashDriverArray16 = FlashDriverArray<uint16_t>;
using FlashDriverArray32 = FlashDriverArray<uint32_t>;

// The outcome of an operation. An id of 0 is success; the text may be null.
struct FlashDriverEInfo {
  int32_t id = 0;
  GenString str;
};

// Code in target memory that the host is to run until it stops or `timeout_ms` have passed.
struct FlashDriverAgent {
  gadr start_addr;
  gadr finish_addr;
  int32_t agent_size = 0;
  gadr safe_begin;
  int32_t safe_length = 0;
  int32_t wait_cycle_begin_off = 0;
  int32_t wait_cycle_size = 0;
  int32_t timeout_ms = 0;
};
