#pragma once

// The clock loop: one pass a second until a key waits, which it leaves unread.
void RunClockLoop();
