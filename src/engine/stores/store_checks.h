// Checks of back/forward-test store images (engine/stores/bf_store.h) before a store
// is extended or replaces the local one: the image decodes, every record fits
// the file (game, coefficient counts, factor ids) and nothing in it
// contradicts the draw history.
//
// A store contradicts the history when
//   - its lastDrawNo do not rise strictly from record to record;
//   - a record ends at a draw number from the history's first to its last
//     draw that is not one of the history's draws;
//   - its forward results are impossible: the last record has any (it is
//     the window of all draws, nothing follows it), or record i has negative
//     counts, more forwardHits in total, or a forwardBalance below -200 yen
//     per draw, than the d_i draws between it and the last record can give.
// d_i counts the history's draws after record i up to the last record; past
// the history's last draw (a store ahead of the history) every draw number
// counts as one draw. A store with a missing window (a failed back test) and
// one ahead of the history are valid.
//
// `history` is the game's usable draws (the rows the stores are fitted on).
// A longer table, such as the whole draw file, makes the check looser, never
// stricter: the collection checks downloaded stores against the draw file.
#pragma once

#include <string>
#include <string_view>

#include "core/draws/lottery.h"
#include "engine/stores/bf_store.h"

namespace orvex {

// Decodes the store image and checks it as above. Empty bytes and a count of
// 0 are a valid empty store. A negative count, an image shorter than its
// count says, or any fault gives false with `reason` (a short CP932 text
// naming the first fault and, for a record, its position counted from 1).
// `calendar` is the almanac choice the file belongs to (the "y" files): it
// sets how many factor columns the ids may address.
bool CheckStoreBytes(std::string_view bytes, int game, bool calendar, const DrawTable& history,
                     std::string& reason);

// The same, keeping the decoded store when the image passes (empty otherwise).
bool DecodeCheckedStore(std::string_view bytes, int game, bool calendar, const DrawTable& history,
                        BfStore& store, std::string& reason);

}  // namespace orvex
