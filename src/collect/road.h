// What the main window's road "データ収集→分析予想" decides from a finished
// collection: the game to show after it, and the question when nothing could
// be fetched at all (result code -3).
#pragma once

#include <array>
#include <string>

#include "core/messages/message_sink.h"

namespace orvex {

// The game the main window shows after a collection that added draws: the
// shown game when it got new draws, else the other one; -1 when neither game
// got any (the tables are not read again).
int GameToShowAfterCollection(int shownGame, const std::array<int, 2>& addedCount);

// The warning asked with Yes and No after a collection with result code -3
// (Yes: the network settings, and the road ends): eleven lines, empty ones
// included, each padded with blanks to 79 CP932 bytes, joined by "\n" (none
// after the last): 879 bytes.
const std::string& NetworkFailureQuestion();

// The question asked before a collection while the game's table holds edits
// not yet saved to its draw file (never in batch mode): Yes saves them first,
// No goes on (the edits are lost when the collection adds draws, since both
// tables are then read again). Warning, Yes and No; No when no one can answer.
MessageRequest UnsavedEditsQuestion(int game);

}  // namespace orvex
