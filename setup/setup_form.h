#pragma once

// The full-screen form that asks for the station's particulars and writes CALLSIGN.CFG.

// Prepares the console for the form: retrace wait on, white on black, a clear screen, and
// Ctrl-Break delivered as a key instead of ending the program.
void InitConsole();
// Asks the four fields until the operator confirms them, then writes CALLSIGN.CFG. A failed save
// stops the program with its runtime error line, leaving the form on screen.
void RunSetupForm();
// Leaves an empty white-on-black screen with the cursor at the top left.
void EndSetup();
