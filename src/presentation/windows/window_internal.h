// Shared by the two windows' sources.
#pragma once

#include <string>

namespace lantern {

struct Runtime;
struct Database;

/// System variable 73 is 1: the mouse operates the windows.
bool MouseMode(const Runtime& rt);
/// Plays sound effect `number` (system variables 17–19); −1 plays nothing.
void PlayWindowSound(Runtime& rt, int number);
/// Text cell of the system database; empty when the cell is missing.
std::string SystemDbText(const Database& sys, int type, int entry, int field);

void UpdateMessageWindow(Runtime& rt);
void CloseMessageWindow(Runtime& rt);
void ReloadMessageGraphics(Runtime& rt);
void UpdateChoiceWindow(Runtime& rt);
void ReloadChoiceGraphics(Runtime& rt);

}  // namespace lantern
