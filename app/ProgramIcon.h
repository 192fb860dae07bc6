// The program's icon, for window lists and task bars.
#pragma once

// Hands the icon built into the program to the display, which shows it for
// every window. Nothing happens when it cannot be decoded.
void set_program_icon();
