// Switching the interface to another language while the program runs.
#pragma once

// The handler of a language item of the Languages menu.
void SwitchLanguage(int itemId);
