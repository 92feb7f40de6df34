// Byte encoding of event commands, movement routes and steps, shared by the
// common event file, map files and save data. Every read is checked against
// the end of the buffer, so damaged data is reported, never overrun. Writers
// append to the data layer's ByteWriter.
#pragma once

#include <cstdint>

#include "data/byte_writer.h"
#include "data/command.h"

namespace lantern {

class ByteReader;

/// Each reader reads one item at the cursor. On failure (a read past the
/// end, a count out of range, a negative count, a route of more than kMaxRouteSteps steps) it
/// returns false and the cursor's error flag is raised; in save data that is
/// the save reader's truncation flag, in a data file the file is damaged.
bool ReadMoveStep(ByteReader& in, MoveStep& out);
bool ReadMoveRoute(ByteReader& in, MoveRoute& out);
bool ReadEventCommand(ByteReader& in, EventCommand& out);
/// int32 count, then that many commands.
bool ReadCommandList(ByteReader& in, CommandList& out);

void WriteMoveStep(ByteWriter& out, const MoveStep& step);
void WriteMoveRoute(ByteWriter& out, const MoveRoute& route);
void WriteEventCommand(ByteWriter& out, const EventCommand& command);
void WriteCommandList(ByteWriter& out, const CommandList& commands);

}  // namespace lantern
