// The order of the library's static initialisers, as values for [[gnu::init_priority]]. They run under the loader lock;
// all other process-wide state is constant-initialised.
#pragma once

inline constexpr int kLoadOrderInitFlag = 201;
inline constexpr int kLoadOrderServiceFactory = 202;
inline constexpr int kLoadOrderLogStatistics = 203;
